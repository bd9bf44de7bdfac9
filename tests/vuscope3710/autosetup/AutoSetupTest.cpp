// The auto-setup on a simulated instrument: the run and its reset sequences,
// the vertical and timebase searches, the waits, and what happens when memory,
// a table entry or a value from the instrument is missing or wrong.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/time.h>

#include <cmath>
#include <limits>

#include "autosetup/AutoSetup.h"
#include "autosetup/Conversions.h"
#include "vuDavuvCommon/ModelRangeTables.h"
#include "vuscope3710/autosetup/FakeInstrument.h"

namespace vutest::autosetup {
namespace {

using vuscopeautosetup::AutoSetup;
using vuscopeautosetup::TableSet;

// Runs the auto-setup against a fake engine, instrument and clock, and judges it by the calls,
// settings and errors these record. A test first describes the signals on the fake's channels or
// scripts failures, then runs the object, then compares the call log, the ranges, timings and edge
// triggers that were set, and the statuses the engine recorded. Time is simulated, so waits show
// up as a list of sleeps; the last test alone uses the real clock with a real signal. Tests that
// loop over cases build a new engine and instrument for each, since counters and logs would
// otherwise add up.
constexpr ViStatus code(uint32_t value) { return static_cast<ViStatus>(value); }
// Expected when an entry is listed in the fake's unbound set; an entry listed in failures must
// instead bring back exactly the status scripted for it.
constexpr ViStatus kUnbound = -52005;

class AutoSetupTest : public ::testing::Test {
  protected:
    explicit AutoSetupTest(int channels = 1) : instrument_(engine_, channels) {}
    // Builds the object on first use with as many channels as the instrument has, and gives it the
    // fake clock before anything can wait. Later calls return the same object, so a table set or
    // lookup installed through it still holds when run() follows.
    AutoSetup& object() {
        if (!object_) {
            object_ = std::make_unique<AutoSetup>(7, static_cast<int>(instrument_.channels.size()), &instrument_,
                                                  &engine_);
            object_->setClock(clock_);
        }
        return *object_;
    }
    // Every run made through this helper also checks that locks and unlocks balance, whatever the
    // status. A run that ends before locking passes as 0 and 0, so tests that care check the
    // counts themselves.
    ViStatus run() {
        const ViStatus status = object().run();
        EXPECT_EQ(instrument_.locks, instrument_.unlocks);
        return status;
    }
    // The table set of this module as the lookup gives it.
    static const TableSet& moduleTables() { return *vuscopecommon::findModelRangeTables(0x7820); }
    // A 1 V peak-to-peak sine centred on 0 V at frequency on channel index.
    void sine(size_t index, double frequency = 1000.0, double offset = 0.0, double peakToPeak = 1.0) {
        instrument_.channels.at(index).amplitude = peakToPeak / 2.0;
        instrument_.channels.at(index).frequency = frequency;
        instrument_.channels.at(index).offset = offset;
    }
    // Lists the ranges set on one channel in order, dropping immediate repeats: 100, 100, 5, 2.5
    // gives {100, 5, 2.5}. A range the search returns to later is listed again, so the result
    // shows the steps of the search and not the number of calls.
    std::vector<double> rangesOf(const std::string& channel) const {
        std::vector<double> ranges;
        for (const auto& [name, range] : instrument_.verticals)
            if (name == channel && (ranges.empty() || ranges.back() != range)) ranges.push_back(range);
        return ranges;
    }

    // The order of these members matters: the instrument is constructed with the engine, so the
    // engine comes first, and the object holds pointers to both, so it comes last and is destroyed
    // before them.
    FakeEngine engine_;
    FakeInstrument instrument_;
    FakeClock clock_;
    std::unique_ptr<AutoSetup> object_;
};

class AutoSetupTwoChannels : public AutoSetupTest {
  protected:
    AutoSetupTwoChannels() : AutoSetupTest(2) {}
};

// --- the run

TEST_F(AutoSetupTest, StartsWithoutProductCodeOrDefaultImpedance) {
    EXPECT_EQ(object().productCode(), -1);
    EXPECT_EQ(object().defaultImpedance(), 0.0);
}

TEST_F(AutoSetupTest, AProductCodeWithoutTableSetConfiguresNothing) {
    // One above the module's code 0x7820, so the lookup finds no table set. The log must hold just
    // the two reads, of the product code and of the default impedance, which shows that the run
    // ends before it takes the lock or changes a setting.
    instrument_.productCode = 0x7821;
    EXPECT_EQ(run(), code(0xBFFA0010));
    EXPECT_EQ(instrument_.log, (std::vector<std::string>{"GetAttributeViInt32(\"\",1100105)",
                                                         "GetAttributeWithOptionsViReal64(null,1250103,2)"}));
    EXPECT_EQ(instrument_.locks, 0);
}

TEST_F(AutoSetupTest, AClockConfigurationNotApplyingToTheDeviceLeavesNoErrorBehind) {
    sine(0);
    instrument_.failures["ConfigureClock"] = {code(0xBFFA8BF3)};
    EXPECT_EQ(run(), VI_SUCCESS);
    EXPECT_EQ(engine_.clears, 1);
    EXPECT_EQ(engine_.error, 0);
    // In the reset sequence the immediate trigger directly follows the clock configuration, so
    // finding this call proves that the run went on after the failure instead of ending with a
    // cleared error.
    EXPECT_FALSE(instrument_.calls("ConfigureTriggerImmediate").empty());
}

TEST_F(AutoSetupTest, ResetsAcquisitionThenOnlyTheMaximumInputFrequencyForThisModule) {
    sine(0);
    ASSERT_EQ(run(), VI_SUCCESS);
    const auto& log = instrument_.log;
    // The sequence is anchored at the first acquisition reset, so the calls before it are left
    // open, while the seven from there on must follow each other in exactly this order.
    auto at = std::find(log.begin(), log.end(), "ConfigureAcquisition(0)");
    ASSERT_NE(at, log.end());
    EXPECT_EQ(std::vector<std::string>(at, at + 7),
              (std::vector<std::string>{"ConfigureAcquisition(0)", "SetAttributeViString(null,1150098,\"VAL_NO_SOURCE\")",
                                        "ConfigureClock(\"VAL_NO_SOURCE\",\"VAL_NO_SOURCE\",\"VAL_NO_SOURCE\",0)",
                                        "ConfigureTriggerImmediate()", "ResetAttribute(null,1150001)",
                                        "SetAttributeViInt32(null,1150001,1)", "ResetAttribute(\"\",1250006)"}));
    // Counted over the whole run: both resets are the ones in the sequence above, so a reset of a
    // further attribute anywhere else fails here.
    EXPECT_EQ(instrument_.calls("ResetAttribute").size(), 2u);
    EXPECT_EQ(instrument_.calls("ClearWaveformMeasurementStats"),
              (std::vector<std::string>{"ClearWaveformMeasurementStats(\"0\",10000)"}));
}

TEST_F(AutoSetupTest, EveryExitAfterTheLockUnlocks) {
    const char* failing[] = {"Abort", "GetAttributeViReal64", "ConfigureAcquisition", "ResetAttribute",
                             "GetAttributeViBoolean", "ConfigureVertical", "ClearWaveformProcessing",
                             "ConfigureHorizontalTiming", "InitiateAcquisition", "AcquisitionStatus",
                             "FetchMeasurement", "ConfigureTriggerEdge", "ClearWaveformMeasurementStats",
                             "GetChannelName", "SetAttributeViReal64"};
    // Each function fails with the same status, which the run must return unchanged. As these
    // functions are called at different stages, the loop covers exits throughout the run, and one
    // lock with one unlock shows that each exit releases the session.
    for (const char* function : failing) {
        SCOPED_TRACE(function);
        FakeEngine engine;
        FakeInstrument instrument(engine);
        instrument.channels[0].amplitude = 0.5;
        instrument.channels[0].frequency = 1000.0;
        instrument.failures[function] = {code(0xBFFA0099)};
        AutoSetup object(7, 1, &instrument, &engine);
        object.setClock(clock_);
        EXPECT_EQ(object.run(), code(0xBFFA0099));
        EXPECT_EQ(instrument.locks, 1);
        EXPECT_EQ(instrument.unlocks, 1);
    }
}

TEST_F(AutoSetupTest, AFailingUnlockIsTheRunsResult) {
    sine(0);
    instrument_.failures["UnlockSession"] = {code(0xBFFA0099)};
    // Calls the object directly, without the fixture's balance check. Nothing else fails in this
    // run, so the status can only come from the unlock: success so far must not hide it.
    EXPECT_EQ(object().run(), code(0xBFFA0099));
}

TEST_F(AutoSetupTest, AnUnboundEntryEndsTheRunWithTheForwardsStatusAndReleasesTheLock) {
    for (const char* entry : {"ConfigureVertical", "FetchMeasurement", "AcquisitionStatus", "GetChannelName",
                              "GetAttributeViReal64"}) {
        SCOPED_TRACE(entry);
        FakeEngine engine;
        FakeInstrument instrument(engine);
        instrument.channels[0].amplitude = 0.5;
        instrument.unbound.insert(entry);
        AutoSetup object(7, 1, &instrument, &engine);
        object.setClock(clock_);
        EXPECT_EQ(object.run(), kUnbound);
        EXPECT_EQ(instrument.locks, 1);
        EXPECT_EQ(instrument.unlocks, 1);
    }
}

// --- the vertical search

TEST_F(AutoSetupTest, AOneVoltSineShrinksTheRangeThenTakesTheCoercedMarginAndTriggersAtItsMiddle) {
    sine(0);
    ASSERT_EQ(run(), VI_SUCCESS);
    // With the signal 1 V peak to peak around 0 V, the search starts at 100, shrinks to 5 and
    // settles on 2.5. The trigger level is the signal's middle, here 0 V; the two-channel cases
    // below show it move with the offset.
    EXPECT_EQ(rangesOf("0"), (std::vector<double>{100.0, 5.0, 2.5}));
    ASSERT_FALSE(instrument_.edges.empty());
    EXPECT_EQ(instrument_.edges.back().source, "0");
    EXPECT_EQ(instrument_.edges.back().level, 0.0);
    EXPECT_EQ(instrument_.edges.back().slope, 1);
    EXPECT_EQ(instrument_.edges.back().coupling, 1);
    EXPECT_EQ(clock_.sleeps.front(), 150);
}

TEST_F(AutoSetupTwoChannels, AChannelWithoutSignalTakesTheRangeOfTheFirstWithOne) {
    sine(1);
    ASSERT_EQ(run(), VI_SUCCESS);
    // Channel 0 finds nothing at 100, 5 and 0.25, and then takes 2.5, the range on which the 1 V
    // sine of channel 1 settles.
    EXPECT_EQ(rangesOf("0"), (std::vector<double>{100.0, 5.0, 0.25, 2.5}));
    EXPECT_EQ(instrument_.edges.back().source, "1");
}

TEST_F(AutoSetupTwoChannels, WithoutAnySignalEveryChannelKeepsItsLargestRange) {
    // The top bit of 0x3FFA4004 is clear, so the status is positive: a warning, with which the run
    // still completes, unlike the negative 0xBFFA codes that end it.
    EXPECT_EQ(run(), code(0x3FFA4004));
    EXPECT_EQ(instrument_.verticals.back(), (std::pair<std::string, double>{"1", 100.0}));
    EXPECT_EQ(instrument_.channels[0].range, 100.0);
}

TEST_F(AutoSetupTwoChannels, TheLowerPositionTriggersWhenItsSignalFillsATenthOfItsRange) {
    struct Case {
        double offset0, peakToPeak0;
        const char* source;
        double level;
    };
    // In the first case both channels carry 1 V peak to peak, and channel 0 wins as the lower
    // position, with the level at its 0.2 V offset. In the second its peak is 2.05 V, so its range
    // must be at least that large, and 0.1 V peak to peak is less than a tenth of it; channel 1
    // triggers at 0 V instead.
    for (const Case& c : {Case{0.2, 1.0, "0", 0.2}, Case{2.0, 0.1, "1", 0.0}}) {
        SCOPED_TRACE(c.source);
        FakeEngine engine;
        FakeInstrument instrument(engine, 2);
        instrument.channels[0] = {c.offset0, c.peakToPeak0 / 2.0, 1000.0};
        instrument.channels[1] = {0.0, 0.5, 1000.0};
        AutoSetup object(7, 2, &instrument, &engine);
        object.setClock(clock_);
        ASSERT_EQ(object.run(), VI_SUCCESS);
        EXPECT_EQ(instrument.edges.back().source, c.source);
        EXPECT_NEAR(instrument.edges.back().level, c.level, 1e-12);
    }
}

TEST_F(AutoSetupTest, APeakBeyondTheRangeTableEndsTheSearchWithTheEnginesStatus) {
    instrument_.channels[0].probe = 1e7;
    instrument_.channels[0].amplitude = 1e9;
    double coerced = 0.0;
    // The expected status is asked of the engine's own table lookup instead of being written down,
    // so the test follows the engine. The assertion below makes sure that the lookup really
    // rejects 1e9; otherwise the comparison would prove nothing.
    const ViStatus engineStatus =
        ::Ivi_GetViReal64EntryFromValue(1e9, moduleTables().rangesDefault, nullptr, nullptr, &coerced, nullptr,
                                        nullptr, nullptr);
    ASSERT_LT(engineStatus, 0);
    EXPECT_EQ(run(), engineStatus);
}

TEST_F(AutoSetupTest, AnAcquisitionNotDoneWithinTwoSecondsEndsTheSearch) {
    sine(0);
    instrument_.completion = Completion::Never;
    EXPECT_EQ(run(), code(0xBFFA2003));
    EXPECT_EQ(engine_.recorded, (std::vector<ViStatus>{code(0xBFFA2003)}));
    EXPECT_EQ(instrument_.calls("InitiateAcquisition").size(), 1u);
}

// A lookup for the object that behaves like the real one, except that the module has no ranges for
// the other impedance. It changes a copy, because the real table set is shared by the other tests,
// and the copy is static because the returned pointer must outlive the call. Each call overwrites
// the copy; an unknown product still gives null.
const TableSet* tablesWithoutOtherRanges(int32_t productCode) {
    static TableSet tables;
    const TableSet* module = vuscopecommon::findModelRangeTables(productCode);
    if (module == nullptr) return nullptr;
    tables = *module;
    tables.rangesOther = nullptr;
    return &tables;
}

TEST_F(AutoSetupTest, AChannelAwayFromTheDefaultImpedanceNeedsTheOtherTables) {
    sine(0);
    instrument_.channels[0].impedance = 50.0;
    // The run fetches its table set through this lookup, so it has to be installed before run().
    object().setTableSetLookup(&tablesWithoutOtherRanges);
    EXPECT_EQ(run(), code(0xBFFA4001));
    EXPECT_EQ(engine_.recorded, (std::vector<ViStatus>{code(0xBFFA4001)}));
    EXPECT_TRUE(instrument_.calls("ConfigureVertical").empty());
}

TEST_F(AutoSetupTest, AChannelAwayFromTheDefaultImpedanceUsesTheOtherRanges) {
    sine(0, 1000.0, 0.0, 20.0);  // beyond the other table's 5 V: ends at its last entry
    instrument_.channels[0].impedance = 50.0;
    ASSERT_EQ(run(), VI_SUCCESS);
    EXPECT_EQ(rangesOf("0").front(), 5.0);
    EXPECT_EQ(rangesOf("0").back(), 5.0);
}

TEST_F(AutoSetupTest, ADisabledChannelAwayFromOneMegaohmReturnsToTheDefaultImpedance) {
    sine(0);
    instrument_.channels[0].impedance = 50.0;
    instrument_.channels[0].enabled = VI_FALSE;
    ASSERT_EQ(run(), VI_SUCCESS);
    EXPECT_EQ(instrument_.calls("ResetAttribute(\"0\",1250103)").size(), 1u);
    // The start range comes from the other table, read before the reset.
    EXPECT_EQ(rangesOf("0"), (std::vector<double>{5.0, 2.5}));
    EXPECT_EQ(instrument_.channels[0].enabled, VI_TRUE);
}

// --- the timebase search

TEST_F(AutoSetupTest, AStrongKilohertzLineGivesFourPeriodsAndTheEdgeTriggerAgain) {
    sine(0);
    ASSERT_EQ(run(), VI_SUCCESS);
    const auto& last = instrument_.timings.back();
    // Four periods of 1 kHz last 4 ms, and 2000 points spread over 4 ms give 500000 samples per
    // second.
    EXPECT_EQ(last.rate, 500000.0);
    EXPECT_EQ(last.points, 2000);
    EXPECT_EQ(last.reference, 50.0);
    EXPECT_EQ(last.records, 1);
    EXPECT_EQ(last.enforce, VI_TRUE);
    // Set with the final timing and once more after its acquisition.
    const auto& log = instrument_.log;
    // Searching from the back stops at the last timing configured, so the range from rbegin up to
    // it holds just the calls made after that timing. The count below therefore ignores edge
    // triggers set during the search.
    auto timing = std::find_if(log.rbegin(), log.rend(),
                               [](const std::string& e) { return e.rfind("ConfigureHorizontalTiming", 0) == 0; });
    EXPECT_EQ(std::count_if(log.rbegin(), timing,
                            [](const std::string& e) { return e.rfind("ConfigureTriggerEdge", 0) == 0; }),
              2);
}

TEST_F(AutoSetupTest, ALineBelowOneHertzTakesTheSmallestRateAndOneHertzForTheLength) {
    sine(0, 0.5);
    // Probes at 1e9, 1e7 and 1e5 S/s: nothing, then the half-hertz line too
    // few bins to count as strong; 1e3 S/s is below the table.
    instrument_.scriptedLines = {{0.0, 0.0}, {0.0, 0.0}, {0.5, 0.35}};
    ASSERT_EQ(run(), VI_SUCCESS);
    // By the arithmetic of the kilohertz case, four periods of 1 Hz in 2000 points would need 500
    // samples per second. The rate stays at 20000 instead and the length at 2000 points, so the
    // record covers 0.1 s.
    EXPECT_EQ(instrument_.timings.back().rate, 2e4);
    EXPECT_EQ(instrument_.timings.back().points, 2000);
}

TEST_F(AutoSetupTwoChannels, WithoutTriggerChannelTheTimebaseFallsBackAndWarns) {
    EXPECT_EQ(run(), code(0x3FFA4004));
    const auto& last = instrument_.timings.back();
    EXPECT_EQ(last.rate, 1e9);
    EXPECT_EQ(last.points, 1000);
    EXPECT_EQ(last.reference, 50.0);
    EXPECT_EQ(last.enforce, VI_TRUE);
    // Both channels are enabled, the higher one first; the comparison fixes this order as well as
    // the count.
    EXPECT_EQ(instrument_.calls("SetAttributeViBoolean"),
              (std::vector<std::string>{"SetAttributeViBoolean(\"1\",1250005,1)",
                                        "SetAttributeViBoolean(\"0\",1250005,1)"}));
    EXPECT_EQ(engine_.recorded, (std::vector<ViStatus>{code(0x3FFA4004)}));
    EXPECT_TRUE(instrument_.edges.empty());
}

TEST_F(AutoSetupTwoChannels, TheFallbackKeepsAnEarlierWarning) {
    // A positive status is a warning, so the run carries on to the fallback. The first warning is
    // the one returned, and the fallback must not record its own over it.
    instrument_.failures["ConfigureVertical"] = {code(0x3FFA0001)};
    EXPECT_EQ(run(), code(0x3FFA0001));
    EXPECT_EQ(std::count(engine_.recorded.begin(), engine_.recorded.end(), code(0x3FFA4004)), 0);
}

// --- waiting

TEST_F(AutoSetupTest, ATimeoutOfZeroReturnsAtOnceNotDone) {
    instrument_.completion = Completion::AtOnce;
    // Starts as true so that the false checked below can only have been written by the call.
    bool done = true;
    EXPECT_EQ(object().waitForAcquisition(0, done, 100.0), VI_SUCCESS);
    EXPECT_FALSE(done);
    EXPECT_TRUE(instrument_.calls("AcquisitionStatus").empty());
}

TEST_F(AutoSetupTest, WithoutTimeoutTheWaitPollsEveryMillisecondUntilComplete) {
    instrument_.completion = Completion::AfterPolls;
    instrument_.pollsToComplete = 4;
    bool done = false;
    EXPECT_EQ(object().waitForAcquisition(-1, done, 100.0), VI_SUCCESS);
    EXPECT_TRUE(done);
    // Four polls have three pauses between them; nothing is slept before the first poll or after
    // the one that reports completion.
    EXPECT_EQ(clock_.sleeps, (std::vector<int64_t>{1, 1, 1}));
}

TEST_F(AutoSetupTest, TheWaitSleepsNinetyPercentOfTheExpectedTimeThenTheRemainder) {
    instrument_.completion = Completion::Never;
    // run() is not called here, so the table set it would look up is put in directly.
    object().setTableSet(moduleTables());
    ASSERT_EQ(instrument_.vuDavuv_ConfigureHorizontalTiming(7, 1000.0, 100, 0.0, 1, VI_TRUE), VI_SUCCESS);
    bool done = true;
    EXPECT_EQ(object().waitForAcquisition(250, done, 100.0), VI_SUCCESS);
    EXPECT_FALSE(done);
    // (100 x 1 + 100) / 1000 s x 90 %: 180 ms, then the 70 ms left.
    EXPECT_EQ(clock_.sleeps, (std::vector<int64_t>{180, 70}));
}

TEST_F(AutoSetupTest, AboveTheRealTimeRateTheWaitSleepsAtLeastThePollInterval) {
    instrument_.completion = Completion::AfterPolls;
    instrument_.pollsToComplete = 3;
    instrument_.pollInterval = 40;
    ASSERT_EQ(instrument_.vuDavuv_ConfigureHorizontalTiming(7, 2e9, 100, 0.0, 1, VI_TRUE), VI_SUCCESS);
    bool done = false;
    EXPECT_EQ(object().waitForAcquisition(1000, done, 100.0), VI_SUCCESS);
    EXPECT_TRUE(done);
    // The expected time, (100 x 1 + 100) / 2e9 s, is a tenth of a microsecond and comes to 0 ms,
    // so the poll interval of 40 ms decides the sleep. Three polls leave two pauses.
    EXPECT_EQ(clock_.sleeps, (std::vector<int64_t>{40, 40}));
}

TEST_F(AutoSetupTest, AForcedTriggerWaitsTenTimesTheRecordAndAtLeastFiveSeconds) {
    struct Case {
        double rate;
        ViInt32 points;
        int64_t waited;
    };
    for (const Case& c : {Case{1e8, 1000, 5000}, Case{1000.0, 10000000, 100000}}) {
        SCOPED_TRACE(c.waited);
        FakeEngine engine;
        FakeInstrument instrument(engine);
        instrument.completion = Completion::Never;
        ASSERT_EQ(instrument.vuDavuv_ConfigureHorizontalTiming(7, c.rate, c.points, 0.0, 1, VI_TRUE), VI_SUCCESS);
        // A clock of its own for each case: the elapsed time is measured from the starting reading
        // of 1000, which a shared clock would have left behind after the first case.
        FakeClock clock;
        clock.stepPerRead = 1;  // the expected time is below a millisecond: no sleep moves the clock
        AutoSetup object(7, 1, &instrument, &engine);
        object.setClock(clock);
        EXPECT_EQ(object.forceTriggerAndWait(c.points), code(0xBFFA2003));
        EXPECT_GE(clock.now - 1000, c.waited);
        EXPECT_LT(clock.now - 1000, c.waited + 10);
        EXPECT_EQ(engine.recorded, (std::vector<ViStatus>{code(0xBFFA2003)}));
        EXPECT_EQ(instrument.calls("SendSoftwareTriggerEdge"), (std::vector<std::string>{"SendSoftwareTriggerEdge(2)"}));
    }
}

TEST_F(AutoSetupTest, AForcedTriggerInAnotherSampleModeAbortsWithoutWaiting) {
    instrument_.sampleMode = 1;
    EXPECT_EQ(object().forceTriggerAndWait(1000.0), VI_SUCCESS);
    EXPECT_EQ(instrument_.calls("Abort").size(), 1u);
    EXPECT_TRUE(instrument_.calls("SendSoftwareTriggerEdge").empty());
    EXPECT_TRUE(clock_.sleeps.empty());
}

TEST_F(AutoSetupTest, NonFiniteOrZeroRatesWaitToTheTimeoutWithoutUndefinedConversions) {
    clock_.stepPerRead = 1;
    // Dividing the sample count by these rates gives infinity, NaN or zero, and converting a
    // non-finite double to an integer is undefined in C++. The wait must still end by its timeout;
    // every clock read advances the time by 1 ms, so it passes even if nothing is slept.
    for (double rate : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(rate);
        instrument_.completion = Completion::Never;
        instrument_.forcedReals[VUSCOPE_ATTR_MIN_SAMPLE_RATE] = rate;
        const int64_t start = clock_.now;
        bool done = true;
        EXPECT_EQ(object().waitForAcquisition(2000, done, 165.0), VI_SUCCESS);
        EXPECT_FALSE(done);
        EXPECT_GE(clock_.now - start, 2000);
        EXPECT_LT(clock_.now - start, 2100);
    }
}

TEST_F(AutoSetupTest, ANaNLevelEndsTheRunThroughTheRangeTableLookup) {
    // The NaN offset makes the measured levels NaN, and the run must end with whatever the
    // engine's lookup returns for NaN, obtained here by the same direct call as for the peak
    // beyond the table.
    instrument_.channels[0].offset = std::numeric_limits<double>::quiet_NaN();
    double coerced = 0.0;
    const ViStatus engineStatus = ::Ivi_GetViReal64EntryFromValue(
        std::numeric_limits<double>::quiet_NaN(), moduleTables().rangesDefault, nullptr, nullptr, &coerced, nullptr,
        nullptr, nullptr);
    ASSERT_LT(engineStatus, 0);
    EXPECT_EQ(run(), engineStatus);
}

TEST(AutoSetupConversions, TruncationSaturatesAndMapsNaNToZero) {
    using vuscopeautosetup::truncateSaturated;
    EXPECT_EQ(truncateSaturated<int32_t>(std::nan("")), 0);
    EXPECT_EQ(truncateSaturated<int32_t>(1e300), INT32_MAX);
    EXPECT_EQ(truncateSaturated<int32_t>(-1e300), INT32_MIN);
    // Just above the largest int32_t, but truncation alone would already bring it back to that
    // limit. The next value, 9.3e18, lies beyond 2^63, about 9.22e18, and really needs the clamp;
    // -2.9 shows rounding toward zero.
    EXPECT_EQ(truncateSaturated<int32_t>(2147483647.5), INT32_MAX);
    EXPECT_EQ(truncateSaturated<int64_t>(9.3e18), INT64_MAX);
    EXPECT_EQ(truncateSaturated<int32_t>(-2.9), -2);
}

// --- memory

TEST_F(AutoSetupTwoChannels, MemoryRunningOutIsReportedAndRecorded) {
    struct Case {
        int allowed;
        ViStatus expected;
    };
    // The two arrays, the name buffer, then the channel list.
    for (const Case& c : {Case{0, code(0xBFFF003C)}, Case{1, code(0xBFFF003C)}, Case{2, -52000},
                          Case{3, code(0xBFFF003C)}}) {
        SCOPED_TRACE(c.allowed);
        FakeEngine engine;
        FakeInstrument instrument(engine, 2);
        AutoSetup object(7, 2, &instrument, &engine);
        object.setClock(clock_);
        // Set after the engine, instrument and object exist, so that their own allocations do not
        // use up the allowance. It ends with the iteration, before those objects are destroyed.
        vuhtl::err::ScopedAllocationLimit limit(c.allowed);
        EXPECT_EQ(object.run(), c.expected);
        EXPECT_EQ(engine.recorded, (std::vector<ViStatus>{c.expected}));
        EXPECT_EQ(instrument.locks, 1);
        EXPECT_EQ(instrument.unlocks, 1);
    }
}

// --- the clock

sig_atomic_t gAlarms = 0;
// Having a handler is what matters, since the default action of SIGALRM ends the process. The
// count later proves that the signal did arrive.
void countAlarm(int) { ++gAlarms; }

TEST(AutoSetupClock, ASleepInterruptedByASignalGoesOn) {
    struct sigaction action {}, previous{};
    action.sa_handler = &countAlarm;  // no SA_RESTART: the sleep is interrupted
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    itimerval timer{}, previousTimer{};
    // Fires once, 5 ms into the 30 ms sleep, as the interval stays zero. The handler is installed
    // before the timer starts, so the alarm cannot meet the default action.
    timer.it_value.tv_usec = 5000;
    gAlarms = 0;
    vuscopeautosetup::Clock& clock = vuscopeautosetup::monotonicClock();
    const int64_t start = clock.nowMilliseconds();
    ASSERT_EQ(setitimer(ITIMER_REAL, &timer, &previousTimer), 0);
    clock.sleepMilliseconds(30);
    const int64_t slept = clock.nowMilliseconds() - start;
    // The timer is put back before the handler, so that no alarm of this test can arrive once the
    // previous action is in force again.
    setitimer(ITIMER_REAL, &previousTimer, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
    EXPECT_EQ(gAlarms, 1);
    // A sleep that gave up at the signal would have lasted about 5 ms; the bound leaves one
    // millisecond of slack below the 30 requested.
    EXPECT_GE(slept, 29);
}

}  // namespace
}  // namespace vutest::autosetup
