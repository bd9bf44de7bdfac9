/*
 * Checks the hardware object against fake parts that log each call as text, so that most tests
 * compare the log with the exact calls and arguments expected. A test builds the hardware through
 * the rig, sets up fake state such as the status word or the overload mask, runs an operation and
 * reads the log, the returned values or the raised status. Parts are picked up at creation and
 * again by reinitialize, so an override has to be in place before either. The pending-changes flag
 * is shared by many operations, and tests clear it with resetLockstepGenerator before checking
 * what sets it. Creation, failure of creation, and recovery through reinitialize are covered along
 * with the single operations.
 */
#include "vu3710API/hardware/UmbraHardware.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "VuFpga.h"
#include "support/status/Exception.h"
#include "vu3710API/hardware/MultirecordAcquisitionEngine.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestFixture.h"

namespace vu3710API {
namespace {

using Calls = std::vector<std::string>;
using vutest::umbra::entryAsText;

// Tests use create() when the calls made during creation matter, and created() when the log has to
// start empty.
class UmbraHardwareTest : public vutest::umbra::HardwareRig {
  protected:
    // Runs the call and returns the status it raised, with its entries turned into text, so that
    // code, error constant and entries can be checked separately.
    vutest::RaisedStatus failure(const std::function<void()>& call) {
        return vutest::captureRaisedStatus(call, entryAsText);
    }
    // Returns a copy, so a result taken earlier does not change when the log is cleared.
    Calls calls() const { return fakes.log.entries; }
};

TEST_F(UmbraHardwareTest, InitializeBuildsEveryPartOverTheModelInOrder) {
    auto hardware = create();
    // The register bus's three registers and its instruction FIFO come first.
    std::vector<std::string> finds;
    // The board records its other driver calls too, so the lookups are picked out by their prefix.
    // Their order is part of the check.
    for (const auto& call : board().calls()) {
        if (call.function.find("VuFpgaDll_Find") == 0) finds.push_back(call.function);
    }
    EXPECT_EQ(finds, (std::vector<std::string>{
                         "VuFpgaDll_FindRegisterPrivate", "VuFpgaDll_FindRegisterPrivate",
                         "VuFpgaDll_FindRegisterPrivate", "VuFpgaDll_FindFifoPrivate"}));
    // The order matters: the clock state is read before the engine is made, the probe compensation
    // reset is pulsed 1 then 0, and the status word is checked before the DRAM. The filters of
    // both channels are loaded last. No clock settings are committed here, because the fake board
    // reports a committed clock.
    EXPECT_EQ(calls(),
              (Calls{"make.verify(1,1)",
                     "make.commit(" + std::string(kDevicePath) + ",100)",
                     "commit.readClockCommitState()",
                     "make.engine(1,0)",
                     "make.sync()",
                     "make.scope()",
                     "scope.setProbeCompensationLowCount(20000)",
                     "scope.setProbeCompensationHighCount(20000)",
                     "scope.setProbeCompensationReset(1)",
                     "scope.setProbeCompensationReset(0)",
                     "verify.computeDefaultSettings()",
                     "commit.configureCalDacSettling(500000,100000,50000)",
                     "commit.readDeviceStatus()",
                     "verify.checkDeviceStatus(1,0)",
                     "commit.isDramReady()",
                     "scope.loadChannelFilters(0)",
                     "scope.loadChannelFilters(1)"}));
    EXPECT_TRUE(hardware->isHardwareConfigured());
}

TEST_F(UmbraHardwareTest, ABoardWithoutCommittedClockGetsTheDefaultClockSettings) {
    // Without a committed clock the creation has to choose one itself: it computes settings from
    // all-zero arguments and commits them.
    fakes.state.clockCommitted = false;
    auto hardware = create();
    EXPECT_EQ(fakes.log.matching("verify.computeDefaultClockSettings"),
              (Calls{"verify.computeDefaultClockSettings(0,0,0,0,0)"}));
    EXPECT_EQ(fakes.log.matching("commit.commitClockSettings"),
              (Calls{"commit.commitClockSettings(0,0)"}));
}

// A creation that fails one of the board checks must leave no session open and must still complete
// the reset it initiated.
TEST_F(UmbraHardwareTest, BoardChecksFailTheCreationAndReleaseTheBoard) {
    struct Case {
        const char* what;
        uint32_t statusWord;
        bool dramReady;
        uint32_t code;
    };
    // Bit 0x080 says the warm-up is done and bit 0x004 reports the power fault. So 0x084 fails for
    // power alone, while 0x004 fails both checks and must give the warm-up error. The DRAM case
    // has a good status word, 0x080, to get past the earlier checks.
    for (const Case& c : {Case{"warm-up not done", 0x000, true, 0xBFFA830Eu},
                          Case{"DC power fault", 0x084, true, 0xBFFA830Cu},
                          Case{"both: warm-up first", 0x004, true, 0xBFFA830Eu},
                          Case{"DRAM not ready", 0x080, false, 0xBFFA8308u}}) {
        SCOPED_TRACE(c.what);
        fakes.state.statusWord = c.statusWord;
        fakes.state.dramReady = c.dramReady;
        // Each case must show its own single initiate and complete pair, so the events of the
        // previous case are dropped.
        routeControl->events.clear();
        const auto raised = failure([&] { create(); });
        EXPECT_EQ(raised.code, static_cast<int32_t>(c.code));
        EXPECT_EQ(board().openSessions(), 0u);
        EXPECT_EQ(routeControl->events, (Calls{"initiate Dev1", "complete Dev1"}));
        // Only the DRAM case has its error constant and text compared; the other cases are told
        // apart by their code.
        if (!c.dramReady) {
            EXPECT_EQ(raised.errorConstant, "hsaiConfigErrors::kErrorDram");
            EXPECT_EQ(raised.entries,
                      (std::vector<std::string>{"One or more DRAM Banks failed to initialize."}));
        }
    }
}

TEST_F(UmbraHardwareTest, APartThisBuildCannotMakeFailsWithResourceNotFound) {
    UmbraHardwareParts parts = fakes.installed();
    // A null maker stands for a part the build does not have. The override lasts until the end of
    // the test, so it covers the creation.
    parts.makeSync = nullptr;
    UmbraHardwarePartsOverride without(parts);
    EXPECT_EQ(failure([&] { create(); }).code, vuerr::kResourceNotFound);
    // The board session was already open when the missing part was noticed, and it must be closed
    // again.
    EXPECT_EQ(board().openSessions(), 0u);
}

// All the missing parts give the same code, so the entry text is what tells a user which one is
// absent.
TEST_F(UmbraHardwareTest, EachMissingPartIsNamedInTheError) {
    struct Case {
        const char* part;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*remove)(UmbraHardwareParts&);
    };
    const Case cases[] = {
        {"high-level verify", [](UmbraHardwareParts& p) { p.makeVerify = nullptr; }},
        {"high-level commit", [](UmbraHardwareParts& p) { p.makeCommit = nullptr; }},
        {"acquisition engine", [](UmbraHardwareParts& p) { p.makeEngine = nullptr; }},
        {"synchronization blocks", [](UmbraHardwareParts& p) { p.makeSync = nullptr; }},
        {"scope FPGA subsystems", [](UmbraHardwareParts& p) { p.makeScope = nullptr; }},
    };
    std::vector<int64_t> lines;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        // Each round starts from the full set of parts and removes one, and the override ends with
        // the round, so that exactly one part is missing at a time.
        UmbraHardwareParts parts = fakes.installed();
        c.remove(parts);
        UmbraHardwarePartsOverride without(parts);
        const auto raised = failure([&] { create(); });
        EXPECT_EQ(raised.code, vuerr::kResourceNotFound);
        EXPECT_EQ(raised.errorConstant, "nVUAPALS100_tStatus_kResourceNotFound");
        EXPECT_EQ(raised.entries, (std::vector<std::string>{c.part}));
        // The source line of the raise is kept to show that the five errors come from five
        // different places.
        lines.push_back(raised.line);
    }
    // Each raise site gives its own line.
    std::sort(lines.begin(), lines.end());
    // adjacent_find compares neighbours only, which is why the lines are sorted first. Reaching
    // the end means no two are equal.
    EXPECT_EQ(std::adjacent_find(lines.begin(), lines.end()), lines.end());
}

// Follows the flag through its life: set after creation, cleared by a lockstep reset, and set
// again by a clock commit, a lockstep configuration, a lost PLL lock or a lost clocking status.
TEST_F(UmbraHardwareTest, PendingChangesFollowTheResyncFlags) {
    auto hardware = create();
    EXPECT_TRUE(hardware->hasPendingChanges());
    hardware->resetLockstepGenerator(7, 100);
    EXPECT_FALSE(hardware->hasPendingChanges());
    hardware->commitClockSettings(3, 2, 1e7, 1e9);
    EXPECT_TRUE(hardware->hasPendingChanges());

    struct Case {
        const char* what;
        std::function<void()> action;
    };
    const Case setters[] = {
        {"lockstep configured", [&] { hardware->configureLockstepGenerator(3, 5); }},
        {"PLL unlocked",
         [&] {
             // 0x88 is the good word 0x80 plus bit 0x08, which marks the PLL as unlocked.
             fakes.state.statusWord = 0x88;
             EXPECT_FALSE(hardware->isPllLocked());
             // The word is made good again before the flag is read, which shows that the loss is
             // remembered and not worked out anew.
             fakes.state.statusWord = 0x80;
         }},
        {"clocking status lost",
         [&] {
             // A clocking status other than 0 makes the hardware count as not configured. It too
             // is restored at once, so the flag has to outlive the condition.
             vu3710utest_setClockingStatus(2);
             EXPECT_FALSE(hardware->isHardwareConfigured());
             vu3710utest_setClockingStatus(0);
         }},
    };
    for (const Case& c : setters) {
        SCOPED_TRACE(c.what);
        // Clearing the flag before each action ties the result to that action and not to the case
        // before it.
        hardware->resetLockstepGenerator(7, 100);
        c.action();
        EXPECT_TRUE(hardware->hasPendingChanges());
    }
    // The same two queries leave the flag alone when the PLL is locked and the clocking status is
    // 0.
    hardware->resetLockstepGenerator(7, 100);
    EXPECT_TRUE(hardware->isPllLocked());
    EXPECT_TRUE(hardware->isHardwareConfigured());
    EXPECT_FALSE(hardware->hasPendingChanges());
}

// Table of operations and the part calls each must make, in order. An empty list means that no
// part may be called, either because the operation does nothing or because it refuses its
// argument.
TEST_F(UmbraHardwareTest, OperationsMapOntoTheParts) {
    auto hardware = created();
    struct Case {
        const char* what;
        std::function<void()> action;
        Calls expected;
    };
    using vusdo::TriggerSlope;
    using vusdo::TriggerType;
    // Some mappings are not one to one. Software triggers 1, 2 and 3 pulse scope triggers 2, 3 and
    // 1, and trigger 4 pulses none. Export terminals 5 and 8 give the same call, terminal 1 turns
    // to (0,0), and terminal 2 makes no call. The fine timebase case asks for 4e-12 and gets
    // 2e-12, which shows that the part's answer is returned and not the request.
    const Case cases[] = {
        {"window start trigger", [&] { hardware->configureTriggerSource0(TriggerType::Window, TriggerSlope::Positive); },
         {"scope.configureTriggerSource0(0,0)"}},
        {"digital start trigger", [&] { hardware->configureTriggerSource0(TriggerType::Digital, TriggerSlope::Negative); },
         {"scope.configureTriggerSource0(2,1)"}},
        {"software advance trigger", [&] { hardware->configureTriggerSource1(TriggerType::Software, TriggerSlope::Positive); },
         {"scope.configureTriggerSource1(1,0)"}},
        {"edge arm-reference trigger", [&] { hardware->configureTriggerSource2(TriggerType::Edge, TriggerSlope::Negative); },
         {"scope.configureTriggerSource2(0,1)"}},
        {"software trigger 0", [&] { hardware->sendSoftwareTrigger(0); }, {"scope.pulseSoftwareTrigger0()"}},
        {"software trigger 1", [&] { hardware->sendSoftwareTrigger(1); }, {"scope.pulseSoftwareTrigger2()"}},
        {"software trigger 2", [&] { hardware->sendSoftwareTrigger(2); }, {"scope.pulseSoftwareTrigger3()"}},
        {"software trigger 3", [&] { hardware->sendSoftwareTrigger(3); }, {"scope.pulseSoftwareTrigger1()"}},
        {"software trigger 4", [&] { hardware->sendSoftwareTrigger(4); }, {}},
        {"export none", [&] { hardware->setReferenceClockExport(1); }, {"commit.configureExportClock(0,0)"}},
        {"export terminal 5", [&] { hardware->setReferenceClockExport(5); }, {"commit.configureExportClock(2,1)"}},
        {"export terminal 8", [&] { hardware->setReferenceClockExport(8); }, {"commit.configureExportClock(2,1)"}},
        {"export terminal 2", [&] { hardware->setReferenceClockExport(2); }, {}},
        {"largest decimation", [&] { hardware->setDecimationFactor(0xFFFF); }, {"scope.setDecimationFactor(65535)"}},
        {"decimation beyond 16 bits is refused, not cut", [&] {
             // The exception is caught by hand because its code is checked too, which EXPECT_THROW
             // cannot do. Cut to 16 bits, 0x10005 would become 5, a valid looking factor, so it
             // has to be refused before the scope is called.
             try {
                 hardware->setDecimationFactor(0x10005);
                 ADD_FAILURE() << "0x10005 reached the 16-bit register";
             } catch (const vuerr::ExceptionBase& error) {
                 EXPECT_EQ(error.code(), static_cast<int32_t>(0xBFFA0010u));
             }
         }, {}},
        {"negative decimation is refused", [&] {
             // A negative factor must be caught by the range check as well; converted to 16 bits,
             // -1 would be 65535, the largest factor accepted above.
             EXPECT_THROW(hardware->setDecimationFactor(-1), vuerr::ExceptionBase);
         }, {}},
        {"trigger timing", [&] { hardware->setTriggerTiming(9, 10); }, {"scope.writeTimingRegisters(9,10)"}},
        {"trigger delay", [&] { hardware->setTriggerDelay(12); }, {"scope.setDelayCount(12)"}},
        {"interleaving correction", [&] { hardware->setInterleavingOffsetCorrectionEnabled(1, true); },
         {"commit.writeInterleavingOffsetCorrection(1,1,1)"}},
        {"ADC engine frozen", [&] { hardware->setAdcInterleavingEngineFrozen(true); }, {"commit.setAdcRegister68Bit2()"}},
        {"ADC engine running", [&] { hardware->setAdcInterleavingEngineFrozen(false); }, {"commit.clearAdcRegister68Bit2()"}},
        {"probe compensation", [&] { hardware->setProbeCompensationEnabled(true); }, {"scope.setProbeCompensationEnabled(1)"}},
        {"calibration signal", [&] { hardware->setCalibrationSignal(vusdo::CalSignal::Default); }, {}},
        {"simulation parameters", [&] { hardware->setSimulationParameters(8, 1024, 0.5); }, {}},
        {"fetch FIFO", [&] { hardware->configureFetchFifo(4096); }, {"engine.configureFetchFifo(4096)"}},
        {"unconfigure", [&] { hardware->unconfigure(); }, {"engine.unconfigure()"}},
        {"reference trigger adjustments", [&] { hardware->adjustReferenceTriggers(4, {1, 2, 3}, 50); },
         {"engine.adjustReferenceTriggers(4,3,50)"}},
        {"acquisition", [&] { hardware->configureAcquisition(10, 1000, 100, true, 3, 64); },
         {"scope.setEnabledChannels(3)", "engine.configureAcquisition(1,1,10,1000,100,64,1,4,100000)"}},
        {"TDC read", [&] { EXPECT_EQ(hardware->readTdcMeasurement(25), 2.5e-9); },
         {"sync.tdcFetchSeconds(25)", "sync.tdcStart()"}},
        {"lockstep generator", [&] { hardware->configureLockstepGenerator(3, 5); },
         {"sync.lockstepSetEnabled(0)", "sync.lockstepReset()", "sync.lockstepConfigure(3,5)",
          "sync.lockstepSetEnabled(1)"}},
        {"lockstep reset", [&] { hardware->resetLockstepGenerator(9, -1); }, {"sync.lockstepAdjustCoarse(9,-1)"}},
        {"TDC after settling", [&] { hardware->measureTdcAfterSettling(); },
         {"commit.settleThenReadIoc(5000)", "sync.tdcReset()", "sync.tdcStart()"}},
        {"TDC parameter", [&] { hardware->setTdcParameter(); }, {"sync.tdcDisable()"}},
        {"sync pulse", [&] { hardware->sendSyncPulse(); }, {"sync.sendSyncPulse()"}},
        {"trigger sync", [&] { hardware->configureTriggerSync(true, false, false, true); },
         {"sync.triggerSyncSetEnabled(0,1)", "sync.triggerSyncSetPolarities(0,1,0)",
          "sync.triggerSyncSetEnabled(1,0)", "sync.triggerSyncSetPolarities(1,1,0)",
          "scope.setSyncControlBit0(0)", "scope.setSyncControlBit1(1)"}},
        {"fine timebase", [&] { EXPECT_EQ(hardware->adjustTimebase(true, 4e-12), 2e-12); },
         {"sync.applyFineAdjustment(1,4e-12)"}},
        {"coarse timebase", [&] { hardware->adjustCoarseTimebase(6); }, {"sync.applyCoarseAdjustment(6)"}},
        {"temperature", [&] { EXPECT_EQ(hardware->readTemperature(), 41.5); }, {"commit.readTemperature(0)"}},
        {"datapath status", [&] { EXPECT_EQ(hardware->readDatapathStatus(), 123456u); }, {"scope.readDatapathStatus()"}},
        {"trigger status", [&] { EXPECT_TRUE(hardware->readTriggerStatus()); }, {"scope.readTriggerStatusBit()"}},
        {"memory size", [&] { EXPECT_EQ(hardware->getHardwareTraits(), uint64_t{1} << 31); }, {"engine.getHardwareTraits()"}},
        {"record status", [&] { EXPECT_EQ(hardware->getRecordStatus(), 10u); }, {"engine.getStatus()"}},
        {"acquisition done", [&] { EXPECT_TRUE(hardware->getAcquisitionStatus()); }, {"engine.getStatus()"}},
        {"constants", [&] {
             // These answers come from the hardware object itself, so the log stays empty.
             EXPECT_EQ(hardware->constantQueryA() + hardware->constantQueryB() + hardware->constantQueryC(), 0u);
             EXPECT_EQ(hardware->getNumberOfChannels(), 2u);
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All the cases share one hardware object, so the log is emptied before each action.
        fakes.log.clear();
        c.action();
        EXPECT_EQ(calls(), c.expected);
    }
}

TEST_F(UmbraHardwareTest, ClockCommitMapsTheTerminals) {
    auto hardware = created();
    struct Case {
        int32_t reference, sample;
        const char* expected;
    };
    // The expected text is the argument list the verify gets. With sample terminal 2, references
    // 3, 6, 7 and 1 change just the second argument, to 2, 0, 3 and 0. The two rates pass through
    // unchanged.
    for (const Case& c : {Case{3, 2, "(0,2,0,1e+07,1e+09)"}, Case{4, 4, "(1,1,0,1e+07,1e+09)"},
                          Case{5, 6, "(1,0,1,1e+07,1e+09)"}, Case{6, 2, "(0,0,0,1e+07,1e+09)"},
                          Case{7, 2, "(0,3,0,1e+07,1e+09)"}, Case{1, 2, "(0,0,0,1e+07,1e+09)"}}) {
        SCOPED_TRACE(c.expected);
        fakes.log.clear();
        hardware->commitClockSettings(c.reference, c.sample, 1e7, 1e9);
        // The next lines index the two calls, so a wrong count has to stop the test here.
        ASSERT_EQ(calls().size(), 2u);
        EXPECT_EQ(calls()[0], std::string("verify.computeDefaultClockSettings") + c.expected);
        // Only the start of the commit call is compared; its arguments are not part of this test.
        // Its place in the log shows that settings are computed before they are committed.
        EXPECT_EQ(calls()[1].find("commit.commitClockSettings("), 0u);
    }
}

TEST_F(UmbraHardwareTest, TimebaseAdjustmentNeedsAValidClockCode) {
    auto hardware = created();
    // A phase other than 0 lets a real reading be told from the 0.0 returned when the clock state
    // is unusable.
    fakes.state.phaseValue = 0.75;
    struct Case {
        bool valid;
        uint32_t code;
        double expected;
    };
    // Codes 1 and 3 are accepted, and 0 and 4 lie just outside the range. The last case has an
    // accepted code, 2, but no committed clock, and still gives 0.0.
    for (const Case& c : {Case{true, 1, 0.75}, Case{true, 3, 0.75}, Case{true, 0, 0.0},
                          Case{true, 4, 0.0}, Case{false, 2, 0.0}}) {
        fakes.state.clockCommitted = c.valid;
        fakes.state.clockCode = c.code;
        EXPECT_EQ(hardware->getTimebaseAdjustment(), c.expected) << c.valid << " " << c.code;
    }
}

TEST_F(UmbraHardwareTest, FiltersAreReloadedOnlyWhenTheyChange) {
    auto hardware = created();
    // The second call repeats the first on purpose.
    hardware->setChannelFilterMode(1, 450.0);
    hardware->setChannelFilterMode(1, 450.0);
    // The mode is written on both calls, but the filter load and the settling timer follow only
    // the first, where 450 changes the mode to 2.
    EXPECT_EQ(calls(), (Calls{"scope.setChannelFilterMode(1,2)", "scope.loadChannelFilters(1)",
                              "commit.startSettlingTimer(4000)",
                              "scope.setChannelFilterMode(1,2)"}));
    fakes.log.clear();
    // The mode and the settling time both follow the value: 90 gives mode 1 and 18000, 7 gives
    // mode 0 and 16. Each is a change, so each reloads the filters.
    hardware->setChannelFilterMode(1, 90.0);
    hardware->setChannelFilterMode(1, 7.0);
    EXPECT_EQ(calls(), (Calls{"scope.setChannelFilterMode(1,1)", "scope.loadChannelFilters(1)",
                              "commit.startSettlingTimer(18000)",
                              "scope.setChannelFilterMode(1,0)", "scope.loadChannelFilters(1)",
                              "commit.startSettlingTimer(16)"}));
}

TEST_F(UmbraHardwareTest, AnalogTriggerSetsCouplingFilterThenTheTrigger) {
    auto hardware = created();
    // The last argument, 4, picks coupling filter 2, which is loaded and given its settling time
    // before the trigger is configured. The level 0xFFFFFFFF must arrive as 4294967295, not as -1.
    hardware->configureAnalogTrigger(1, 1003, 0xFFFFFFFF, 0, 1, 0, 2, 100, 10, 4);
    EXPECT_EQ(calls(), (Calls{"scope.setTriggerCouplingFilter(1,2)", "scope.loadChannelFilters(1)",
                              "commit.startSettlingTimer(16)",
                              "scope.configureAnalogTrigger(1,2,4294967295,0,1,1,1,100,10)"}));
    struct Case {
        int32_t type;
        int kind;
    };
    // Types 1 and 1001 share kind 1, and types 6 and 2 fall to kind 0. Types 1003, 1004 and 1002
    // map to 2, 3 and 4, so the kind does not follow the numeric order of the types.
    for (const Case& c : {Case{1, 1}, Case{1001, 1}, Case{1003, 2}, Case{1004, 3}, Case{1002, 4},
                          Case{6, 0}, Case{2, 0}}) {
        fakes.log.clear();
        hardware->configureAnalogTrigger(0, c.type, 5, 6, 0, 1, 0, 1, 2, 1);
        // Matching on the trigger call leaves out any coupling filter calls the operation also
        // makes.
        EXPECT_EQ(fakes.log.matching("scope.configureAnalogTrigger"),
                  (Calls{"scope.configureAnalogTrigger(0," + std::to_string(c.kind) +
                         ",5,6,0,0,0,1,2)"}))
            << c.type;
    }
}

TEST_F(UmbraHardwareTest, BandwidthLimitKeepsTheAnalogPathAtFullBandwidth) {
    auto hardware = created();
    // The limit of 20e6 is met by scope filter 2, and the channel settings are computed for 4e+08
    // instead, so the analog path is not narrowed. The filter is loaded before the channel
    // settings are computed and applied.
    hardware->setBandwidthLimit(0, 1, true, true, 50.0, 2.0, 0.1, 20e6, 1.0);
    EXPECT_EQ(calls(),
              (Calls{"scope.setBandwidthLimitFilter(0,2)", "scope.loadChannelFilters(0)",
                     "commit.startSettlingTimer(16)",
                     "verify.computeChannelSettings(0,1,1,4e+08,2,0.1)",
                     "verify.computeDigitalCorrectionSettings(0,1,1,0.1,1)",
                     "commit.applyChannelSettings(1,0,1)",
                     "commit.setDigitalCorrectionCoefficients(0,1.5,0.125)"}));
    fakes.log.clear();
    // Here the limit of 100e6 does reach the channel settings, as 1e+08, and no filter is
    // reloaded. Coupling 0 and impedance 1e6 are both passed on as 2, where the call above passed
    // 1 for coupling 1 and 50.
    hardware->setBandwidthLimit(1, 0, false, false, 1e6, 2.0, 0.0, 100e6, 1.0);
    EXPECT_EQ(fakes.log.matching("verify.computeChannelSettings"),
              (Calls{"verify.computeChannelSettings(1,2,2,1e+08,2,0)"}));
    EXPECT_EQ(fakes.log.count("scope.loadChannelFilters"), 0u);
    // Coupling 5 is not a known value and raises an error, with the same code
    // getScalingCoefficients gives for a bad coupling.
    EXPECT_EQ(failure([&] { hardware->setBandwidthLimit(1, 5, false, false, 50, 2, 0, 0, 1); })
                  .code,
              static_cast<int32_t>(0xBFFA9126u));
}

TEST_F(UmbraHardwareTest, ScalingCoefficientsComeFromTheVerify) {
    auto hardware = created();
    double gain = 0;
    double offset = 0;
    // The results come back through the two references, which start at 0 so that a call that sets
    // nothing would be noticed. The 99 appears in neither logged call.
    hardware->getScalingCoefficients(1, 0, 99, true, gain, offset, 50.0, 4.0, 0.5, 1e8, 1.0);
    EXPECT_EQ(gain, 0.5);
    EXPECT_EQ(offset, -0.25);
    EXPECT_EQ(calls(), (Calls{"verify.computeChannelSettings(1,2,1,1e+08,4,0.5)",
                              "verify.computeScalingCoefficients(1,1,0.5,1)"}));
    // The entries are read by their "comment" member here, not through entryAsText, because the
    // message is stored under that name.
    const auto raised = vutest::captureRaisedStatus(
        [&] {
            hardware->getScalingCoefficients(1, 2, 0, true, gain, offset, 50, 4, 0, 1e8, 1);
        },
        [](const rapidjson::Value& entry) { return vutest::memberText(entry, "comment"); });
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA9126u));
    EXPECT_EQ(raised.entries, (std::vector<std::string>{"Invalid vertical coupling"}));
}

// These two operations raise the same error whatever the arguments, so the values passed do not
// matter.
TEST_F(UmbraHardwareTest, UnsupportedOperationsFail) {
    auto hardware = created();
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { hardware->configureChannel(0, 0, 0, 50, 1, 0); },
             [&] { hardware->notSupportedB(); }}) {
        const auto raised = failure(call);
        EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA0011u));
        EXPECT_EQ(raised.translator, "mxlator_vu3710API");
    }
}

TEST_F(UmbraHardwareTest, SupportedTriggerKindsAreAppended) {
    auto hardware = created();
    // The vector starts with 42 to show that the kinds are added behind what the caller already
    // has and nothing is cleared.
    std::vector<int32_t> kinds{42};
    hardware->getSupportedTriggerSourceKinds(kinds);
    EXPECT_EQ(kinds, (std::vector<int32_t>{42, 6, 1, 1002, 1001, 1004, 1003}));
}

TEST_F(UmbraHardwareTest, InitiateRecoversFromAnOverloadFirst) {
    auto hardware = created();
    hardware->initiateAcquisition();
    // The overload is read after the settling wait and before the engine starts. With no overload
    // there is neither a reset nor a sleep.
    EXPECT_EQ(calls(), (Calls{"commit.settleThenReadIoc(5000)", "commit.readChannelOverload()",
                              "scope.pulseControlStrobe()", "engine.initiate()",
                              "engine.getStatus()"}));
    EXPECT_EQ(clock.sleeps, 0);

    struct Case {
        uint8_t mask;
        std::vector<int32_t> codes;
        int64_t sleptMs;
    };
    // Bit n of the mask selects channel n, whose settling code is entry n. An overloaded channel
    // with code 1 costs 510 ms, with code 0 just 10 ms. So mask 2 with {1, 0} waits 10 ms, as the
    // 1 belongs to the channel that is not overloaded. Two channels with code 1 still wait 510 ms,
    // not twice that.
    for (const Case& c : {Case{2, {1, 0}, 10}, Case{2, {0, 1}, 510}, Case{3, {1, 1}, 510},
                          Case{1, {0, 1}, 10}}) {
        fakes.log.clear();
        // The slept time adds up over the calls, so it is set back to 0 for each case.
        clock.sleptNanoseconds = 0;
        fakes.state.overloadMask = c.mask;
        fakes.state.settlingCodes = c.codes;
        hardware->initiateAcquisition();
        EXPECT_EQ(clock.sleptNanoseconds / 1000000, c.sleptMs) << int(c.mask);
        EXPECT_EQ(fakes.log.count("commit.resetOverload"), 1u);
    }
}

TEST_F(UmbraHardwareTest, AbortWaitsAtMostOneSecondForDone) {
    auto hardware = created();
    // The engine never reports done here, so the abort has to give up by itself.
    fakes.state.engineStatus.done = false;
    const int64_t start = clock.now;
    hardware->abortAcquisition();
    // The clock counts nanoseconds: the wait must last the full second and may overrun it by at
    // most 2 ms.
    EXPECT_GE(clock.now - start, 1000000000);
    EXPECT_LE(clock.now - start, 1002000000);
    fakes.state.engineStatus.done = true;
    fakes.log.clear();
    hardware->abortAcquisition();
    // When the engine is done at the first look, one status read is enough.
    EXPECT_EQ(calls(), (Calls{"engine.abort()", "engine.getStatus()"}));
}

TEST_F(UmbraHardwareTest, DeviceStatusFlagsFromTheStatusWord) {
    auto hardware = created();
    struct Case {
        uint32_t word;
        int clocking;
        uint8_t overload;
        std::array<bool, 6> flags;
        bool pending;
    };
    // Each word keeps 0x080, the normal state. 0x188 adds 0x100 and 0x08 and raises the second and
    // sixth flags. 0x0A4 adds 0x20 and 0x04 and, with channel 0 overloaded, raises the third to
    // fifth. The last case has a normal word, and its first flag comes from the clocking status
    // alone.
    for (const Case& c : {Case{0x080, 0, 0, {false, false, false, false, false, false}, false},
                          Case{0x188, 0, 0, {false, true, false, false, false, true}, true},
                          Case{0x0A4, 0, 1, {false, false, true, true, true, false}, true},
                          Case{0x080, 3, 0, {true, false, false, false, false, false}, true}}) {
        SCOPED_TRACE(c.word);
        // The flag is cleared first because reading the status flags is itself expected to set it
        // in the last three cases.
        hardware->resetLockstepGenerator(0, 0);
        fakes.state.statusWord = c.word;
        fakes.state.overloadMask = c.overload;
        vu3710utest_setClockingStatus(c.clocking);
        std::array<bool, 6> flags{};
        // std::array<bool, 6> has real bool elements that can be passed by reference, which
        // std::vector<bool> does not offer.
        hardware->getDeviceStatusFlags(flags[0], flags[1], flags[2], flags[3], flags[4], flags[5]);
        EXPECT_EQ(flags, c.flags);
        EXPECT_EQ(hardware->hasPendingChanges(), c.pending);
        EXPECT_EQ(hardware->readChannelOverloadMask(), c.overload);
    }
}

TEST_F(UmbraHardwareTest, CalculateSettingsPassesTheEngineItsArguments) {
    auto hardware = created();
    uint64_t o1 = 0, o2 = 0, o3 = 0, o4 = 0;
    // All the inputs differ, so a swapped argument would show. The engine receives 5, 7, 6, 8,
    // with the second and third inputs exchanged, and the 16 is not passed on.
    hardware->calculateSettings(5, 6, 7, 2, 8, 16, o1, o2, o3, o4);
    EXPECT_EQ(calls(), (Calls{"engine.calculateSettings(1,1,5,7,6,8,1,0,10000,2,0)"}));
    EXPECT_EQ(o1, 22u);  // samples per channel for the records
    EXPECT_EQ(o2, 11u);  // records for the record size
    EXPECT_EQ(o3, 33u);
    EXPECT_EQ(o4, 44u);
}

TEST_F(UmbraHardwareTest, DeviceInformationListsEightItems) {
    // The four signature words are printed one after the other, each padded to eight hexadecimal
    // digits, so 0x1 becomes 00000001 and 0x0 still takes its full width.
    board().setSignature({0x1, 0xABCDEF01, 0x0, 0xFFFFFFFF});
    vutarnsrvtest_setProperty(2, 0x7820);
    vu3710utest_setModuleRevision(3);
    auto hardware = created();
    const std::string text = hardware->getDeviceInformation();
    std::vector<std::string> items;
    for (size_t from = 0;;) {
        // At the last item find returns npos. The length then is far larger than the text, and
        // substr stops at the end of the string, which yields the rest.
        const size_t at = text.find(", ", from);
        items.push_back(text.substr(from, at - from));
        if (at == std::string::npos) break;
        from = at + 2;
    }
    // The items are indexed below, so the test stops here if the count is wrong, and prints the
    // whole text.
    ASSERT_EQ(items.size(), 8u) << text;
    EXPECT_EQ(items[0], "Product code: x7820");
    EXPECT_EQ(items[1], "Product revision: 3");
    EXPECT_EQ(items[2], "DRAM size(bytes): 2147483648");
    EXPECT_EQ(items[3].find("External cal map revision: "), 0u);
    EXPECT_EQ(items[4].find("Self cal map revision: "), 0u);
    EXPECT_EQ(items[5].find("Factory cal map revision: "), 0u);
    EXPECT_EQ(items[6], "DC CPLD revision date: 2019-07-23T11");
    EXPECT_EQ(items[7], "FPGA bitfile signature: x00000001ABCDEF0100000000FFFFFFFF");

    // A driver error must come out with its own code, not replaced by one of this library.
    board().failFunction("VuFpgaDll_GetBitfileSignature", -61010);
    const auto raised = failure([&] { hardware->getDeviceInformation(); });
    EXPECT_EQ(raised.code, -61010);
    EXPECT_EQ(raised.errorConstant, "error______code");
    // The signature fault is removed first, so the next failure can come only from the property.
    board().clearFaults();
    vutarnsrvtest_failProperty(2, -63150);
    EXPECT_EQ(failure([&] { hardware->getDeviceInformation(); }).code, -63150);
}

// Adds nothing to the fixture; it gives the reinitialize tests a suite name of their own.
class UmbraHardwareReinitializeTest : public UmbraHardwareTest {};

TEST_F(UmbraHardwareReinitializeTest, AlwaysDownloadsInsideAReset) {
    auto hardware = created();
    // Clears the pending changes, so that finding them set at the end is due to reinitialize.
    hardware->resetLockstepGenerator(0, 0);
    hardware->reinitialize();
    EXPECT_EQ(board().callCount("VuFpgaDll_Download"), 1u);
    EXPECT_EQ(board().callCount("VuFpgaDll_Run"), 1u);
    EXPECT_EQ(routeControl->events, (Calls{"initiate Dev1", "complete Dev1"}));
    // Two builds: one from the creation and one from reinitialize, which replaces the parts and
    // does not reuse them.
    EXPECT_EQ(fakes.verifyBuilt, 2);
    EXPECT_EQ(fakes.scopeBuilt, 2);
    EXPECT_TRUE(hardware->hasPendingChanges());  // the bitfile was reloaded
    EXPECT_TRUE(hardware->isHardwareConfigured());
}

TEST_F(UmbraHardwareReinitializeTest, AFailedResetInitiationIsSwallowed) {
    auto hardware = created();
    // The first attempt to initiate the reset fails. The download must go ahead all the same, and
    // since no reset was begun, none is completed.
    routeControl->initiateFailures = 1;
    hardware->reinitialize();
    EXPECT_EQ(board().callCount("VuFpgaDll_Download"), 1u);
    EXPECT_EQ(routeControl->events, (Calls{"initiate Dev1"}));
    EXPECT_TRUE(hardware->isHardwareConfigured());
}

TEST_F(UmbraHardwareReinitializeTest, ADownloadFailureCompletesTheResetAndEmptiesTheParts) {
    auto hardware = created();
    // The second round starts with hardware that the first has already emptied, so it also shows
    // that reinitialize can be tried again from that state.
    for (const char* function : {"VuFpgaDll_Download", "VuFpgaDll_Run"}) {
        SCOPED_TRACE(function);
        routeControl->events.clear();
        board().failFunction(function, -61499, 1);
        const auto raised = failure([&] { hardware->reinitialize(); });
        EXPECT_EQ(raised.code, -61499);
        EXPECT_EQ(raised.errorConstant, "error______code");
        // The reset that was initiated is completed although the download or the run failed.
        EXPECT_EQ(routeControl->events, (Calls{"initiate Dev1", "complete Dev1"}));
        EXPECT_FALSE(hardware->isHardwareConfigured());
    }
    // Until a reinitialize succeeds, what needs a released part fails...
    std::vector<int32_t> kinds;
    double gain = 0;
    double offset = 0;
    // Between them these calls need the commit, scope, synchronisation, verify and engine parts,
    // so each released part is noticed at least once.
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { hardware->initiateAcquisition(); },
             [&] { hardware->readTemperature(); },
             [&] { hardware->setTriggerDelay(1); },
             [&] { hardware->resetLockstepGenerator(0, 0); },
             [&] { hardware->getScalingCoefficients(0, 0, 0, false, gain, offset, 50, 1, 0, 1e8, 1); },
             [&] { hardware->getDeviceInformation(); },
             [&] { hardware->getHardwareTraits(); }}) {
        EXPECT_EQ(failure(call).code, vuerr::kResourceNotFound);
    }
    // ...and what needs none still works.
    EXPECT_EQ(hardware->getNumberOfChannels(), 2u);
    hardware->getSupportedTriggerSourceKinds(kinds);
    EXPECT_EQ(kinds.size(), 6u);
    // A failed reinitialize leaves the changes pending, so a caller still knows that the hardware
    // needs setting up.
    EXPECT_TRUE(hardware->hasPendingChanges());
    // No further preparation is needed: one successful reinitialize builds the parts again.
    hardware->reinitialize();
    EXPECT_TRUE(hardware->isHardwareConfigured());
    EXPECT_NO_THROW(hardware->readTemperature());
}

TEST_F(UmbraHardwareReinitializeTest, AFailingInitializeLeavesNoHalfBuiltParts) {
    auto hardware = created();
    // The DRAM check comes after all five parts have been made, so a failure here has to release
    // parts that already exist.
    fakes.state.dramReady = false;
    EXPECT_EQ(failure([&] { hardware->reinitialize(); }).code,
              static_cast<int32_t>(0xBFFA8308u));
    EXPECT_FALSE(hardware->isHardwareConfigured());
    const auto released = failure([&] { hardware->getHardwareTraits(); });
    EXPECT_EQ(released.code, vuerr::kResourceNotFound);
    // The entry names the released part with the same words as when it is missing at creation.
    EXPECT_EQ(released.entries, (std::vector<std::string>{"acquisition engine"}));
    EXPECT_EQ(failure([&] { hardware->readDatapathStatus(); }).entries,
              (std::vector<std::string>{"scope FPGA subsystems"}));
    // The fault is lifted and the same object is used again, so a failed initialization is not
    // final.
    fakes.state.dramReady = true;
    hardware->reinitialize();
    EXPECT_TRUE(hardware->isHardwareConfigured());
}

// Uses no rig, because the rig would put its fakes in place of the parts the build installs.
TEST(UmbraHardwarePartsTest, TheBuildInstallsEveryPart) {
    const UmbraHardwareParts built = installedUmbraHardwareParts();
    EXPECT_TRUE(built.makeVerify && built.makeCommit && built.makeEngine && built.makeSync &&
                built.makeScope);
}

TEST_F(UmbraHardwareTest, TheRealAcquisitionEngineIsBuiltOverTheBoard) {
    UmbraHardwareParts withEngine = fakes.installed();
    // The engine alone is real; the other parts stay fakes, so the creation can pass its checks.
    withEngine.makeEngine = &makeMultirecordAcquisitionEngine;
    UmbraHardwarePartsOverride engine(withEngine);
    // The block has to be gone before the creation, when the engine is built over the board. The
    // creation still succeeds, and the error appears at the first call that needs the engine's
    // memory.
    board().removeAcquisition();
    auto hardware = create();
    EXPECT_TRUE(hardware->isHardwareConfigured());
    // This FPGA has no acquisition block: the engine is incomplete.
    EXPECT_EQ(failure([&] { hardware->getHardwareTraits(); }).code, vuerr::kResourceNotFound);
}

}  // namespace
}  // namespace vu3710API
