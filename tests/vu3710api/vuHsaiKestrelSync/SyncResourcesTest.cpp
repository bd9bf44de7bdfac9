/*
 * Checks which sync blocks SyncResources finds in a device's table of spaces, in what order it
 * builds and destroys them, and how calls fail when a block is absent. A test calls build(), with
 * an optional edit to the table, and then make(), which constructs the object through a
 * replaceable set of builder functions. One set wraps the standard builders and notes the space
 * each is given; another returns inert blocks whose destructors note their names. Both write to
 * the fixture's single log, so a test reads the order of events from it. Register access is
 * checked separately, through the rig's recorded accesses and the trigger block's write count.
 */
#include "vuHsaiKestrelSync/SyncResources.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "clatterTDC/ClatterTDC.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vumrecacq/RaisedEngineError.h"
#include "vu3710api/vusyncidl/SyncTestRig.h"
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

using vuHsaiKestrelSync::SyncResources;
using vumrecacq_test::Raised;
using vumrecacq_test::raisedBy;

// A block that does nothing but note its destruction.
class InertBlock final : public vusyncidl::MeasurementPrimitiveInterface,
                         public vusyncidl::SyncPulseGeneratorInterface,
                         public vusyncidl::LockstepGeneratorInterface,
                         public vusyncidl::TriggerSyncInterface,
                         public vusyncidl::AdjustmentPrimitiveInterface {
  public:
    // The log is held by reference, so it must outlive the block. The name is owned, because
    // builders pass temporaries.
    InertBlock(std::vector<std::string>& log, std::string name)
        : log_(log), name_(std::move(name)) {}
    // Appending on destruction means the log's order is the order in which the blocks died.
    ~InertBlock() override { log_.push_back("~" + name_); }

    // One class implements five interfaces, so the same make_unique<InertBlock> converts to
    // whichever pointer type a builder has to return.
    void reset() override {}
    void start() override {}
    double fetchSeconds(int32_t) override { return 0.0; }
    void disable() override {}
    void setClockRate(double) override {}
    void fetch(int32_t, uint32_t*, uint16_t*) override {}
    void setConfigFlag(bool) override {}
    void setConfigByte(uint8_t) override {}
    void pulseAuxStrobe() override {}
    void sendPulse() override {}
    void configure(uint32_t, uint32_t) override {}
    void setEnabled(bool) override {}
    void adjustCoarse(int32_t, int32_t) override {}
    void setPolarities(int32_t, int32_t) override {}
    // The output pointers are left unwritten here and in the coarse version, so a test built on
    // this block cannot rely on any adjusted value.
    void applyFineAdjustment(bool, double*, double*, bool*, double) override {}
    void applyCoarseAdjustment(int32_t, bool, int32_t*, int32_t*, bool*) override {}

  private:
    std::vector<std::string>& log_;
    std::string name_;
};

// "type" or "type/instance" of a space.
std::string nameOf(vuifw::Context& space) {
    // The low 16 bits hold the type and the next 8 the instance; higher bits are ignored. Identity
    // 66240 is 65536 + 704, which gives type 704, instance 1 and the name "704/1".
    const uint64_t identity = space.getIdentity();
    std::string name = std::to_string(identity & 0xFFFF);
    const uint64_t instance = (identity >> 16) & 0xFF;
    return instance == 0 ? name : name + "/" + std::to_string(instance);
}

// Every test calls build() before make(), because make() works on the bus and the subsystem table
// that come from the base fixture.
class SyncResourcesTest : public vutest::SyncBlockTest {
  protected:
    vuifw::Context& device() {
        // The lookup result is dereferenced directly, so type 2000, instance 0 must be found
        // whatever else a test drops from the table.
        return *subsystems->getContext(0, status)->findSubsystem(2000, 0, status);
    }
    std::unique_ptr<SyncResources> make(
        const SyncResources::Builders& builders = SyncResources::Builders::standard()) {
        // The commit is made on first use instead of in its field declaration, since device() and
        // bus are wanted as the test set them up. A later call would reuse it.
        if (!commit) commit = fakes.installed().makeCommit(bus, device(), "", 0);
        return std::make_unique<SyncResources>(*commit, calibration, *capabilities, bus, device(),
                                               builders);
    }

    // The standard builders, noting each space they are given (and the TDC's
    // clock rate) in log.
    SyncResources::Builders noting() {
        // The untouched copy is captured by value in each lambda, because the lambdas run after
        // this function has returned. They also capture the fixture, so they must not outlive it.
        const SyncResources::Builders standard = SyncResources::Builders::standard();
        SyncResources::Builders builders = standard;
        builders.tdc = [this, standard](const hsaiCommon::iHsaiSyncCalData& cal,
                                        vuifw::Context& space, vuifw::FIFORegBus& b, double rate) {
            // The note is written before the standard builder runs, so a space appears in the log
            // even if its block then fails to build. std::to_string prints six decimals: 250e6
            // becomes "250.000000".
            log.push_back(nameOf(space) + " at " + std::to_string(rate / 1e6) + " MHz");
            return standard.tdc(cal, space, b, rate);
        };
        builders.syncPulseGenerator = [this, standard](vuifw::Context& space,
                                                       vuifw::FIFORegBus& b) {
            log.push_back(nameOf(space));
            return standard.syncPulseGenerator(space, b);
        };
        builders.lockstepGenerator = [this, standard](vuifw::Context& space, vuifw::FIFORegBus& b) {
            log.push_back(nameOf(space));
            return standard.lockstepGenerator(space, b);
        };
        builders.triggerSync = [this, standard](vuifw::Context& space, vuifw::FIFORegBus& b) {
            // This builder runs once per trigger instance, and only the instance suffix tells the
            // two entries apart.
            log.push_back(nameOf(space));
            return standard.triggerSync(space, b);
        };
        // The adjustment primitive's builder stays unwrapped, so it adds no entry to the log.
        return builders;
    }

    // Builders of inert blocks for everything but the Lockstep generator,
    // which is the standard one.
    SyncResources::Builders inertButLockstep() {
        // Starting from the standard set keeps the real Lockstep builder, whose refusal of a block
        // one test depends on.
        SyncResources::Builders builders = SyncResources::Builders::standard();
        builders.tdc = [this](const hsaiCommon::iHsaiSyncCalData&, vuifw::Context&,
                              vuifw::FIFORegBus&,
                              double) { return std::make_unique<InertBlock>(log, "TDC"); };
        builders.syncPulseGenerator = [this](vuifw::Context&, vuifw::FIFORegBus&) {
            return std::make_unique<InertBlock>(log, "pulse");
        };
        builders.triggerSync = [this](vuifw::Context& space, vuifw::FIFORegBus&) {
            return std::make_unique<InertBlock>(log, "trigger " + nameOf(space));
        };
        builders.adjustmentPrimitive = inert("adjustment");
        return builders;
    }

    // The name is captured by value because the builder runs later, when the caller's temporary
    // string is gone.
    std::function<std::unique_ptr<vusyncidl::AdjustmentPrimitiveInterface>(
        vu3710API::HighLevelCommit&, const hsaiCommon::iHsaiSyncCalData&,
        const hsaiKestrel::KestrelDevCaps&)>
    inert(const std::string& name) {
        return [this, name](vu3710API::HighLevelCommit&, const hsaiCommon::iHsaiSyncCalData&,
                            const hsaiKestrel::KestrelDevCaps&) {
            return std::make_unique<InertBlock>(log, name);
        };
    }

    // Declared before commit, so the parts that made the commit are destroyed after it.
    vutest::umbra::RecordingParts fakes;
    std::unique_ptr<vu3710API::HighLevelCommit> commit;
    vuUmbraCalData::UmbraCalData calibration{vutest::cal::canonicalFactoryBlob(),
                                             vutest::cal::canonicalExternalBlob(),
                                             vutest::cal::canonicalSelfBlob()};
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
    // Members are destroyed in reverse order, so the log goes first. A SyncResources holding inert
    // blocks must therefore be gone before the fixture is, as it is when a test keeps it in a
    // local.
    std::vector<std::string> log;
};

TEST_F(SyncResourcesTest, FindsEveryBlockUnderTheSynchronizationSubsystem) {
    build();
    auto resources = make(noting());
    // The order is that of construction, not of type number: TDC, sync pulse, Lockstep, then the
    // two trigger instances.
    EXPECT_EQ(log,
              (std::vector<std::string>{"703 at 250.000000 MHz", "702", "701", "704", "704/1"}));
    EXPECT_TRUE(resources->hasTdc() && resources->hasSyncPulseGenerator() &&
                resources->hasLockstepGenerator() && resources->hasTriggerSync0() &&
                resources->hasTriggerSync1());
    EXPECT_NE(dynamic_cast<vuHsaiKestrelSync::KestrelAdjustmentPrimitive*>(
                  resources->getAdjustmentPrimitive()),
              nullptr);
    auto* tdc = dynamic_cast<vuclattertdc::ClatterTDC*>(&resources->getTdc());
    ASSERT_NE(tdc, nullptr);
    EXPECT_DOUBLE_EQ(tdc->clockRate(), 250e6);
    // Building touched no block.
    for (const uint64_t type : {701, 702, 703}) EXPECT_TRUE(seen(type).empty()) << type;
}

TEST_F(SyncResourcesTest, WithoutTheSynchronizationSubsystemEveryBlockIsAbsent) {
    // Construction still succeeds without the subsystem; absence is reported only when a block is
    // used.
    build([](Table& t) { t.drop(SyncResources::kSyncSubsystem, 0); });
    auto resources = make(noting());
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(resources->hasTdc() || resources->hasSyncPulseGenerator() ||
                 resources->hasLockstepGenerator() || resources->hasTriggerSync0() ||
                 resources->hasTriggerSync1());
    EXPECT_EQ(resources->getAdjustmentPrimitive(), nullptr);
    // getTdc() returns a reference and so has to raise, whereas getAdjustmentPrimitive() can
    // report absence with null.
    const Raised raised = raisedBy([&] { resources->getTdc(); });
    EXPECT_EQ(raised.code, -52006);
    EXPECT_TRUE(raised.has("\"file\":\"vuHsaiKestrelSync/SyncResources\"")) << raised.json;
    EXPECT_TRUE(raised.has("\"error_constant\":\"nVUAPALS100_tStatus_kResourceNotFound\""))
        << raised.json;
    EXPECT_TRUE(raised.has("\"component\":\"vu3710api\"")) << raised.json;
    EXPECT_FALSE(raised.has("mxlator")) << raised.json;
    // The hardware's operations, the two adjustments among them, fail alike.
    const std::vector<std::function<void()>> operations{
        [&] { resources->tdcFetchSeconds(0); },
        [&] { resources->tdcStart(); },
        [&] { resources->tdcReset(); },
        [&] { resources->tdcDisable(); },
        [&] { resources->lockstepSetEnabled(true); },
        [&] { resources->lockstepReset(); },
        [&] { resources->lockstepConfigure(1, 2); },
        [&] { resources->lockstepAdjustCoarse(1, 0); },
        [&] { resources->sendSyncPulse(); },
        [&] { resources->triggerSyncSetEnabled(0, true); },
        [&] { resources->triggerSyncSetPolarities(1, 0, 0); },
        [&] { resources->applyFineAdjustment(true, 1e-10); },
        [&] { resources->applyCoarseAdjustment(1); },
    };
    // The index is printed on failure because the lambdas carry no names.
    for (size_t i = 0; i < operations.size(); ++i) {
        EXPECT_EQ(raisedBy(operations[i]).code, -52006) << i;
    }
    // The failures come before any register access, and construction made none either.
    EXPECT_TRUE(engine().accesses().empty());
}

TEST_F(SyncResourcesTest, ATriggerSyncBlockMissingFailsAfterTheOtherIsWritten) {
    build([](Table& t) { t.drop(704, 1); });
    auto resources = make();
    EXPECT_TRUE(resources->hasTriggerSync0());
    EXPECT_FALSE(resources->hasTriggerSync1());
    EXPECT_TRUE(resources->hasTdc() && resources->hasLockstepGenerator());
    resources->triggerSyncSetEnabled(0, true);
    resources->triggerSyncSetPolarities(0, 1, 0);
    EXPECT_EQ(raisedBy([&] { resources->triggerSyncSetEnabled(1, false); }).code, -52006);
    // Control reads 5 after the enable and polarity calls, and the count of two shows that the
    // failed call for instance 1 wrote nothing to instance 0.
    EXPECT_EQ(blocks.triggerSync[0]->control(), 5u);
    EXPECT_EQ(blocks.triggerSync[0]->writes(), 2u);
}

TEST_F(SyncResourcesTest, ABlockThatCannotBeBuiltTakesTheEarlierOnesWithIt) {
    // This version setting makes the real Lockstep builder raise, after the TDC and pulse blocks
    // exist.
    build([](Table& t) { t.setVersions(701, 0, 1, 1); });
    const Raised raised = raisedBy([&] { make(inertButLockstep()); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA8187));
    // Unwinding destroys the two finished blocks, newest first. The trigger and adjustment blocks
    // have no entries because they were not yet built.
    EXPECT_EQ(log, (std::vector<std::string>{"~pulse", "~TDC"}));
}

TEST_F(SyncResourcesTest, DestroysTheBlocksInReverseOrderOfConstruction) {
    build();
    // The Lockstep builder is replaced too, since a real block would leave no mark in the log.
    SyncResources::Builders builders = inertButLockstep();
    builders.lockstepGenerator = [this](vuifw::Context&, vuifw::FIFORegBus&) {
        return std::make_unique<InertBlock>(log, "Lockstep");
    };
    // Resetting the returned pointer destroys the object at once, while the log is still alive to
    // be read.
    make(builders).reset();
    EXPECT_EQ(log, (std::vector<std::string>{"~adjustment", "~trigger 704/1", "~trigger 704",
                                             "~Lockstep", "~pulse", "~TDC"}));
}

}  // namespace
