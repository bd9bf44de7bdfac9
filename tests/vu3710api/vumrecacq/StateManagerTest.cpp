/*
 * Drives StateManager against fake parts that write into one shared journal, so a test can check
 * both which parts were called and in what order. A provider with fixed values supplies the
 * settings and traits that the manager hands to its receivers before it forwards a commit. The
 * tests lead the manager through commit, prepare, initiate, abort and unconfigure and compare the
 * state it reports along the way. The last test puts a real CommandControl on a fake bus among the
 * parts, to see how a hardware failure comes out.
 */
#include "vumrecacq/StateManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeEngineBus.h"
#include "RaisedEngineError.h"
#include "vumrecacq/CommandControl.h"
#include "vumrecacq/TransitionableCommandControl.h"

namespace {

using namespace vumrecacq;
using vumrecacq_test::debugMember;
using vumrecacq_test::raisedBy;

// One engine part that records every call it receives in a shared journal.
class RecordingPart : public TransitionableInterface,
                      public SettingReceiverInterface,
                      public HWTraitReceiverInterface {
  public:
    // The journal is held by pointer and not owned, so it must outlive the part.
    RecordingPart(std::string name, std::vector<std::string>& journal)
        : name_(std::move(name)), journal_(&journal) {}
    bool throwOnCommit = false;
    HWSettingsExtended settings;
    HWTraits traits;

    void commitAllSettings(bool force) override { note("commitAll", force); }
    void commitRecordSettings(bool force) override { note("commitRecord", force); }
    void commitSampleCounts(bool force) override { note("commitSampleCounts", force); }
    void commitImmediateTriggers(bool force) override { note("commitTriggers", force); }
    void commitMemoryArbitrationFlag(bool force) override { note("commitArbitration", force); }
    void commitReadGrantTime(bool force) override { note("commitRead", force); }
    void commitWriteGrantTime(bool force) override { note("commitWrite", force); }
    void applyFetchFifoConfiguration() override { note("applyFifo"); }
    void prepare() override { note("prepare"); }
    void initiate() override { note("initiate"); }
    void unconfigure() override { note("unconfigure"); }
    void abort() override { note("abort"); }
    void receiveSettings(const HWSettings&) override { note("settings"); }
    void receiveSettingsExtended(const HWSettingsExtended& s) override {
        settings = s;
        note("settingsExtended");
    }
    void receiveHardwareTraits(const HWTraits& t) override {
        traits = t;
        note("traits");
    }

  private:
    // Records before it throws, so a failing commit still leaves its own entry last in the
    // journal. A forced call gets a trailing "!": commitRecordSettings(true) on the part "command"
    // is noted as "command.commitRecord!".
    void note(const char* what, bool force = false) {
        journal_->push_back(name_ + "." + what + (force ? "!" : ""));
        // rfind from position 0 can match only at the start, which makes this a prefix test: just
        // the commit calls throw, while prepare, abort and the receive calls go on working.
        if (throwOnCommit && std::string(what).rfind("commit", 0) == 0)
            throw std::runtime_error("part failed");
    }
    std::string name_;
    std::vector<std::string>* journal_;
};

class Provider : public SettingProviderInterface, public HWTraitProviderInterface {
  public:
    void getSettings(HWSettings& out) override { out.readGrantTime = 42; }
    void getSettingsExtended(HWSettingsExtended& out) override {
        out.readGrantTime = 42;
        out.memoryArbitrationFlag = true;
    }
    void getHardwareTraits(HWTraits& out, bool refresh) override {
        // A request with refresh set fails the test but still gets its traits.
        EXPECT_FALSE(refresh);
        out.samplesPerClock = 8;
    }
};

class StateManagerTest : public ::testing::Test {
  protected:
    // Members are built in declaration order, so the journal must come before the parts that take
    // its address, and the parts and provider before the manager.
    std::vector<std::string> journal;
    RecordingPart command{"command", journal};
    RecordingPart status{"status", journal};
    RecordingPart fetch{"fetch", journal};
    Provider provider;
    // command is missing from both receiver lists: operations are forwarded to it, but it gets
    // neither settings nor traits.
    StateManager manager{{&command, &status, &fetch}, provider, {&status, &fetch}, provider,
                         {&status, &fetch}};

    // Empties the journal afterwards, so that a test sees only the calls made after the commit.
    void configure() {
        manager.commitAllSettings(false);
        journal.clear();
    }
};

TEST_F(StateManagerTest, CommitsPushSettingsAndTraitsThenForwardInOrder) {
    manager.commitRecordSettings(true);
    // Both receivers get the settings before either gets the traits, and the force flag must reach
    // all three parts.
    EXPECT_EQ(journal, (std::vector<std::string>{
                           "status.settingsExtended", "fetch.settingsExtended", "status.traits",
                           "fetch.traits", "command.commitRecord!", "status.commitRecord!",
                           "fetch.commitRecord!"}));
    EXPECT_EQ(fetch.settings.readGrantTime, 42u);
    EXPECT_TRUE(fetch.settings.memoryArbitrationFlag);
    EXPECT_EQ(status.traits.samplesPerClock, 8u);
    EXPECT_EQ(manager.acquisitionState(), kUnconfigured);
    // Record settings alone leave the manager unconfigured; committing the sample counts is what
    // configures it here.
    manager.commitSampleCounts(false);
    EXPECT_EQ(manager.acquisitionState(), kConfigured);
}

TEST_F(StateManagerTest, StateChecksAndTransitions) {
    auto raised = raisedBy([&] { manager.prepare(); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA8101u));
    EXPECT_TRUE(raised.has(debugMember("acquisition must be configured")));
    EXPECT_TRUE(raised.has("vumrecacq_errors::kErrorAcquisitionUnconfigured"));
    // The refused prepare must not have reached a part.
    EXPECT_TRUE(journal.empty());

    configure();
    raised = raisedBy([&] { manager.initiate(); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA810Bu));
    EXPECT_TRUE(raised.has(debugMember("acquisition is not prepared for initiate")));
    manager.prepare();
    manager.initiate();
    // Initiating again while already initiated is accepted.
    manager.initiate();
    EXPECT_EQ(manager.acquisitionState(), kInitiated);
    EXPECT_EQ(journal.back(), "fetch.initiate");
    manager.abort();
    // An abort is forwarded but does not change the state.
    EXPECT_EQ(manager.acquisitionState(), kInitiated);
    EXPECT_NO_THROW(manager.checkAcquisitionState(kInitiated));

    // A full commit takes even an initiated manager back to configured, so it would need a new
    // prepare.
    manager.commitAllSettings(false);
    EXPECT_EQ(manager.acquisitionState(), kConfigured);
    raised = raisedBy([&] { manager.checkAcquisitionState(kInitiated); });
    EXPECT_TRUE(raised.has(debugMember("acquisition is not initiated")));
    // 4 is no known state, so it raises a different error from a mere state mismatch.
    raised = raisedBy([&] { manager.checkAcquisitionState(4); });
    EXPECT_EQ(raised.code, -52005);
    EXPECT_TRUE(raised.has(debugMember("illegal acquisitionState value")));

    manager.unconfigure();
    EXPECT_EQ(manager.acquisitionState(), kUnconfigured);
    manager.commitRecordSettings(false);
    EXPECT_EQ(manager.acquisitionState(), kUnconfigured);
    manager.commitSampleCounts(false);
    EXPECT_EQ(manager.acquisitionState(), kConfigured);
}

TEST_F(StateManagerTest, AFailingPartStopsTheOperationAndKeepsTheState) {
    // command commits first, then status notes its call and throws, so fetch is never reached.
    status.throwOnCommit = true;
    EXPECT_ANY_THROW(manager.commitAllSettings(false));
    EXPECT_EQ(manager.acquisitionState(), kUnconfigured);
    EXPECT_EQ(journal.back(), "status.commitAll");
}

TEST(TransitionableCommandControlTest, HardwareFailuresAreThrownAndTheStateStays) {
    vumrecacq_test::FakeEngineWindow window;
    vumrecacq_test::FakeEngineBus bus;
    nVUAPALS100::tStatus platform;
    CommandControl control(window, bus, platform, 0);
    ASSERT_EQ(platform.code, 0);
    TransitionableCommandControl checked(control);
    std::vector<std::string> journal;
    RecordingPart other{"other", journal};
    Provider provider;
    StateManager manager{{&checked, &other}, provider, {&other}, provider, {&other}};
    manager.commitAllSettings(true);
    manager.prepare();
    manager.initiate();
    EXPECT_EQ(bus.log.back().values, (std::vector<uint64_t>{0x10, 0x02}));
    // The bus code must come out unchanged as the raised error, and the state must stay initiated
    // although a successful commit would have made it configured.
    bus.failWith = -52007;
    auto raised = raisedBy([&] { manager.commitAllSettings(true); });
    EXPECT_EQ(raised.code, -52007);
    EXPECT_EQ(manager.acquisitionState(), kInitiated);
    // The bus must work again before the abort and unconfigure below.
    bus.failWith = 0;
    manager.abort();
    EXPECT_EQ(bus.log.back().values, (std::vector<uint64_t>{0x04}));
    manager.unconfigure();
    // Counts back from the end, so it relies on exactly two bus entries following this one.
    EXPECT_EQ(bus.log[bus.log.size() - 3].values, (std::vector<uint64_t>{0x01}));
}

}  // namespace
