// The driver object's configuration operations on a simulated session with
// its attribute table: the engine writes in order (from the engine's call
// log), the error information of a failing step, and the values read back.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ivi_standin.h"
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/OperationSteps.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {
namespace configuration_operations_test {

namespace {

// The codes are written as unsigned hex, and the cast makes them signed: 0xBFFA0010 has its top
// bit set and turns negative, a failure, while 0x3FFA4001 stays positive, a warning. The checks
// for a status of at least 0 rest on that split, so they let warnings through.
constexpr ViStatus code32(uint32_t code) {
    return static_cast<ViStatus>(code);
}
constexpr ViStatus kFailure = code32(0xBFFA0010u);
constexpr ViStatus kWarning = code32(0x3FFA4001u);
// What the device library answers a refused value with.
constexpr ViStatus kDeviceError = code32(0xBFFA4100u);
// Positive like kWarning, but scripted on the fake device library instead of the engine, so it has
// to travel up through the engine before an operation sees it.
constexpr ViStatus kDeviceWarning = code32(0x3FFA4100u);

// Names under which the fake device is scripted. A scripted result is matched by function and
// attribute, so the name must fit the type of the attribute written.
constexpr const char* kDeviceInt32 = "vu3710API_SetAttributeInt32";
constexpr const char* kDeviceDouble = "vu3710API_SetAttributeDouble";
constexpr const char* kDeviceString = "vu3710API_SetAttributeString";

// Engine functions by value type. A step must name the one its attribute is really written with,
// or the scripted failure is not met and expectStepsInOrder sees a success where it wants
// kFailure.
constexpr const char* kBoolean = "Ivi_SetAttributeViBoolean";
constexpr const char* kInt32 = "Ivi_SetAttributeViInt32";
constexpr const char* kInt64 = "Ivi_SetAttributeViInt64";
constexpr const char* kReal64 = "Ivi_SetAttributeViReal64";
constexpr const char* kString = "Ivi_SetAttributeViString";
constexpr int kNoText = OperationSteps::kNoText;

// One attribute write of an operation: the engine function that makes it,
// and what its failure reports (elaboration 0: nothing; kNoText: the status
// without a text; position 0: no parameter named).
struct Step {
    ViAttr id;
    const char* engine;
    // The default of 0 still expects the failing status to be returned; it says that no error
    // information goes with it.
    int elaboration = 0;
    ViInt32 position = 0;
};
struct Operation {
    const char* name;
    // Run once without failures and once more per step, so it must be repeatable on the same
    // session and its arguments must be acceptable to the driver.
    std::function<ViStatus()> call;
    // The full list of writes, not a selection: the log is compared unfiltered, so an extra write
    // by the operation fails the test as much as a missing one.
    std::vector<Step> steps;
};

// One logged write. The value is the engine log's text, so expectations are strings: 50.0 is "50"
// and VI_FALSE is "0".
struct Write {
    ViAttr id;
    std::string channel;
    std::string value;
    bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;

// Lets googletest print the id, channel and value of a write when two lists differ, instead of raw
// bytes.
std::ostream& operator<<(std::ostream& out, const Write& w) {
    return out << "{" << w.id << ", \"" << w.channel << "\", " << w.value << "}";
}

class ConfigurationOperations : public vutest::AttributeTableTest {
  protected:
    // The order matters: the base class has to set up the session before the table is built on it,
    // and the mark comes last so that writes made while setting up are not counted as an
    // operation's.
    void SetUp() override {
        AttributeTableTest::SetUp();
        buildTable();
        takeError(sim_);
        mark();
    }
    // The log is not cleared, just read from this index on. A test that makes several calls must
    // mark again before the one whose writes it wants to see alone.
    void mark() { mark_ = IviStandIn_CallLogSize(); }
    // The attribute writes the engine was asked for since the mark, of ids.
    Writes writes(const std::vector<ViAttr>& ids = {}) const {
        Writes found;
        IviStandInCall call{};
        // The loop has no bound of its own; it ends when the engine reports that there is no entry
        // at index i.
        for (int i = mark_; IviStandIn_CallLogEntry(i, &call); ++i) {
            // With a start position of 0, rfind matches at the beginning of the name or not at
            // all, which makes it a prefix test. Reads and other engine calls in the log are
            // skipped.
            if (std::string(call.function).rfind("Ivi_SetAttributeVi", 0) != 0) continue;
            // An empty list means no filter. With a list, writes of other attributes are left out,
            // while the order of the remaining ones is kept.
            if (!ids.empty() && std::find(ids.begin(), ids.end(), call.attributeId) == ids.end())
                continue;
            found.push_back({call.attributeId, call.channelName, call.value});
        }
        return found;
    }
    // Looks the expected text up by its code in the driver's own elaborations, so the tests name
    // codes and do not break when a wording changes.
    std::string text(int code) const {
        vuhtl::String expected;
        EXPECT_EQ(vumxlDavuvElaborations::getElaborationString(sim_, code, expected), 0);
        return expected.c_str();
    }
    // The error information names primary, the parameter position (0: none)
    // and the text of elaboration.
    void expectError(ViStatus primary, ViInt32 position, int elaboration) {
        // Taking the error also clears it for the next check, which is why some tests call
        // takeError and drop the result before going on.
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.primary, primary);
        // The secondary code carries the parameter position. Position 0 means that no parameter is
        // named, and then the secondary code must be 0, not an encoded zero.
        EXPECT_EQ(error.secondary, position > 0 ? Ivi_ParamPositionError(position) : 0);
        EXPECT_EQ(error.elaboration, text(elaboration));
    }
    void expectNoError() { EXPECT_EQ(takeError(sim_).primary, 0); }
    std::vector<ViAttr> ids(const Writes& made) const {
        std::vector<ViAttr> found;
        for (const Write& w : made) found.push_back(w.id);
        return found;
    }
    // The operation makes its writes in order; a failure of step i ends it
    // there with that step's report, the earlier writes made. The failures
    // are the engine's own, which leave no error information of their own.
    void expectStepsInOrder(const Operation& op) {
        // Runs the operation once undisturbed to check the full order, then once per step with
        // that step made to fail. Both traces are needed to tell from a failure message which
        // operation and which attribute went wrong.
        SCOPED_TRACE(op.name);
        std::vector<ViAttr> order;
        for (const Step& step : op.steps) order.push_back(step.id);
        mark();
        // A warning is accepted here, since this pass is about the order of the writes and not
        // about the exact status.
        EXPECT_GE(op.call(), 0);
        EXPECT_EQ(ids(writes()), order);
        // Drops what a warning of the undisturbed pass may have recorded, so that the first
        // failing step starts without error information.
        takeError(sim_);
        for (size_t i = 0; i < op.steps.size(); ++i) {
            const Step& step = op.steps[i];
            SCOPED_TRACE(step.id);
            mark();
            // The result is tied to both function and attribute, so earlier writes through the
            // same function pass. In configureHorizontal the rate and the position are both
            // ViReal64 writes, yet either can be failed alone.
            IviStandIn_SetNextResultForAttribute(step.engine, step.id, kFailure);
            EXPECT_EQ(op.call(), kFailure);
            // The failing write is in the log too, hence the + 1: a failure at i = 2 of five steps
            // must leave the first three ids and nothing after them.
            EXPECT_EQ(ids(writes()), std::vector<ViAttr>(order.begin(), order.begin() + i + 1));
            const vutest::RecordedError error = takeError(sim_);
            // A step without a report returns its status but leaves the error information empty,
            // so the remaining checks do not apply to it.
            if (step.elaboration == 0) {
                EXPECT_EQ(error.primary, 0);
                continue;
            }
            EXPECT_EQ(error.primary, kFailure);
            EXPECT_EQ(error.secondary,
                      step.position > 0 ? Ivi_ParamPositionError(step.position) : 0);
            // kNoText still expects the primary code to be recorded, with an empty text. That sets
            // it apart from 0, where nothing is recorded.
            EXPECT_EQ(error.elaboration, step.elaboration == kNoText ? "" : text(step.elaboration));
        }
    }
    // The readers take a value back through the engine, not from the call log, and accept a
    // warning. The status check is what shows a failed read; the starting value alone does not, as
    // -1 can be a real value.
    ViReal64 real(ViAttr id, const char* channel = "") {
        ViReal64 value = -1.0;
        EXPECT_GE(Ivi_GetAttributeViReal64(sim_, channel, id, 0, &value), 0);
        return value;
    }
    ViInt64 int64(ViAttr id) {
        ViInt64 value = -1;
        EXPECT_GE(Ivi_GetAttributeViInt64(sim_, "", id, 0, &value), 0);
        return value;
    }
    ViInt32 int32(ViAttr id) {
        ViInt32 value = -1;
        EXPECT_GE(Ivi_GetAttributeViInt32(sim_, "", id, 0, &value), 0);
        return value;
    }

    int mark_ = 0;
};

// ---- Horizontal

TEST_F(ConfigurationOperations, HorizontalWritesPointsRatePositionAndOneRecord) {
    // The time per record is not written itself but becomes a rate: 1000 points in 0.001 s need at
    // least 1000 / 0.001 = 1000000 samples per second. The single record is written although the
    // caller does not ask for a number.
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), VI_SUCCESS);
    EXPECT_EQ(writes(), (Writes{{VUSCOPE_ATTR_USE_SPEC_INITIAL_X, "", "0"},
                                {VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, "", "1000"},
                                {VUSCOPE_ATTR_MIN_SAMPLE_RATE, "", "1000000"},
                                {VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, "", "50"},
                                {VUSCOPE_ATTR_HORZ_NUM_RECORDS, "", "1"}}));
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_MIN_NUM_PTS), 1000);
    EXPECT_EQ(real(VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION), 50.0);
}

TEST_F(ConfigurationOperations, HorizontalFailureCarriesTheStepsPositionAndElaboration) {
    // Not tied to an attribute, the failure meets the first ViInt64 write, which is the minimum
    // number of points. The later ViInt64 write of the record count is not reached.
    IviStandIn_SetNextResult("Ivi_SetAttributeViInt64", kFailure);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), kFailure);
    expectError(kFailure, 3, 3083);

    // The first ViReal64 write is the sample rate, a value the operation derives. Its failure is
    // returned without a report, so the error information must stay empty.
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", kFailure);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), kFailure);
    expectNoError();

    // Warnings of the writes are dropped.
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", kWarning);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, HorizontalStepsInOrderWithTheirReports) {
    // Kept in a variable because configureHorizontalTiming makes the same five writes with the
    // same reports after one of its own.
    const std::vector<Step> horizontal{{VUSCOPE_ATTR_USE_SPEC_INITIAL_X, kBoolean},
                                       {VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, kInt64, 3083, 3},
                                       {VUSCOPE_ATTR_MIN_SAMPLE_RATE, kReal64},
                                       {VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, kReal64, 3084, 4},
                                       {VUSCOPE_ATTR_HORZ_NUM_RECORDS, kInt64, 3085, 5}};
    expectStepsInOrder({"configureHorizontal",
                        [&] { return driver_->configureHorizontal(sim_, 0.001, 1000, 50.0); },
                        horizontal});
    // The realtime flag comes first and has no report. The positions of the shared steps stay 3, 4
    // and 5 in both operations.
    std::vector<Step> timing{{VUSCOPE_ATTR_HORZ_ENFORCE_REALTIME, kBoolean}};
    timing.insert(timing.end(), horizontal.begin(), horizontal.end());
    expectStepsInOrder(
        {"configureHorizontalTiming",
         [&] { return driver_->configureHorizontalTiming(sim_, 1.0e6, 1000, 50.0, 1, VI_TRUE); },
         timing});
    // The device's warnings are dropped.
    for (ViAttr id : {VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, VUSCOPE_ATTR_MIN_SAMPLE_RATE}) {
        // The earlier runs left these values in the engine's cache. Without dropping them the
        // engine could skip the device call, and the scripted warning would not be met.
        Ivi_InvalidateAllAttributes(sim_);
        fake().scriptResult(kDeviceDouble, static_cast<int32_t>(id), kDeviceWarning);
    }
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, AcquisitionRecordStartTimeBecomesDelayOrPosition) {
    // A negative start lies before the trigger and becomes a reference position in percent: 0.0002
    // of 0.001 s is 20, with no delay. A positive start of 0.0005 becomes the trigger delay as it
    // is, and the position is 0.
    struct Case {
        double start, delay, position;
    };
    for (const Case& c : {Case{-0.0002, 0.0, 20.0}, Case{0.0005, 0.0005, 0.0}}) {
        SCOPED_TRACE(c.start);
        // The device's time per record equals the 0.001 s of the argument, so the expected
        // percentage is the same whichever of the two it is worked out from.
        fake().setDouble(handle(), "", VUSCOPE_ATTR_HORZ_TIME_PER_RECORD, 0.001);
        EXPECT_EQ(driver_->configureAcquisitionRecord(sim_, 0.001, 1000, c.start), VI_SUCCESS);
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_TRIGGER_DELAY_TIME)), c.delay);
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION)), c.position);
        EXPECT_EQ(device(VUSCOPE_ATTR_HORZ_NUM_RECORDS), "1");
    }
}

TEST_F(ConfigurationOperations, ContinuousRecordsSetTheFetchDefaultsUnlessTheUserChose) {
    // The selector 0 means continuous. The count of 0 passed with it is not checked here; what
    // counts are the flags and the fetch defaults that follow from the selector.
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", 0, 0), VI_SUCCESS);
    // Starts as the opposite of the expected value, so a read that leaves it alone is noticed.
    // After the first read it is VI_FALSE, which serves the second read the same way.
    ViBoolean flag = VI_TRUE;
    ASSERT_GE(
        Ivi_GetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_NUMBER_OF_RECORDS_IS_FINITE, 0, &flag), 0);
    EXPECT_EQ(flag, VI_FALSE);
    ASSERT_GE(
        Ivi_GetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_ALLOW_MORE_RECORDS_THAN_MEMORY, 0, &flag),
        0);
    EXPECT_EQ(flag, VI_TRUE);
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 1);
    EXPECT_EQ(int32(VUSCOPE_ATTR_FETCH_RECORD_MODE), 1);
    // The default must not count as a user's choice. If it did, the next call would respect it and
    // the fetch count would stay at 1 instead of moving to the finite default.
    EXPECT_FALSE(Ivi_AttributeWasSetByUser(sim_, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS));

    // A default written here gives way to the other selector's default.
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", 1, 5), VI_SUCCESS);
    // Finite records have their own default, -1, which replaces the 1 written above. The count of
    // 5 goes to the number of records, not to the fetch count.
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), -1);
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_NUM_RECORDS), 5);
}

TEST_F(ConfigurationOperations, UserFetchNumberOfRecordsSurvivesEitherRecordsSelector) {
    // Setting the value through the driver's public setter marks it as the user's choice. The
    // value 7 matches neither default, 1 or -1, so an overwrite by either selector would show.
    ASSERT_EQ(driver_->setAttributeViInt64(sim_, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 7),
              VI_SUCCESS);
    for (ViInt32 finite : {0, 1}) {
        SCOPED_TRACE(finite);
        EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", finite, 5), VI_SUCCESS);
        EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 7);
        // The record mode the user left alone follows the selector.
        EXPECT_EQ(int32(VUSCOPE_ATTR_FETCH_RECORD_MODE), finite == 0 ? 1 : 0);
    }
}

TEST_F(ConfigurationOperations, UserFetchRelativeToSurvivesEitherSamplesSelector) {
    // The value 482 differs from 477, the default that finite samples write when the user has
    // chosen nothing, so an overwrite would show.
    ASSERT_EQ(driver_->setAttributeViInt32(sim_, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 482),
              VI_SUCCESS);
    for (ViInt32 finite : {0, 1}) {
        EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", finite, 500), VI_SUCCESS);
        EXPECT_EQ(int32(VUSCOPE_ATTR_FETCH_RELATIVE_TO), 482);
    }
}

TEST_F(ConfigurationOperations, FiniteSamplesGoToTheMinimumPointsThenTheDefaults) {
    EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", 1, 500), VI_SUCCESS);
    // The filter leaves out other writes of the operation. The channel passed in goes with the
    // finite flag alone; the other three attributes are written with an empty channel name.
    EXPECT_EQ(writes({VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE,
                      VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_FETCH_RELATIVE_TO}),
              (Writes{{VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, "", "500"},
                      {VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE, "0", "1"},
                      {VUSCOPE_ATTR_TRIGGER_TYPE, "", "6"},
                      {VUSCOPE_ATTR_FETCH_RELATIVE_TO, "", "477"}}));
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_MIN_NUM_PTS), 500);
}

TEST_F(ConfigurationOperations, LargeCountsReachTheEngineUnchanged) {
    // 3000000000 is above the 32-bit limit of 2147483647; cut to 32 bits it would read
    // -1294967296. The statuses are not checked, because the test is about what the engine is
    // asked to write.
    driver_->configureNumberOfRecords(sim_, "", 1, 3000000000LL);
    driver_->configureNumberOfSamples(sim_, "", 1, 3000000000LL);
    EXPECT_EQ(writes({VUSCOPE_ATTR_HORZ_NUM_RECORDS, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS}),
              (Writes{{VUSCOPE_ATTR_HORZ_NUM_RECORDS, "", "3000000000"},
                      {VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, "", "3000000000"}}));
    // Whatever the large counts made the driver record is dropped, as it is not part of this test.
    takeError(sim_);
}

TEST_F(ConfigurationOperations, AnUnknownSelectorWritesNothing) {
    // The selectors known here are 0 and 1, and the test tries a value on either side, 2 and -1.
    // The refusal names no parameter position.
    EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", 2, 10), code32(0xBFFA4001u));
    expectError(code32(0xBFFA4001u), 0, 3087);
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", -1, 10), code32(0xBFFA4001u));
    takeError(sim_);
    // The selector must be checked before the first write, so that a refused call leaves the
    // session as it was.
    EXPECT_EQ(writes(), Writes{});
}

// The record length attribute is 64 bits wide: a length the 32-bit output
// cannot hold is refused, not cut.
TEST_F(ConfigurationOperations, RecordLengthBeyondTheOutputIsRefused) {
    // The value is put straight into the fake device, as the driver reads this attribute back
    // instead of setting it.
    fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_RECORD_LENGTH, 1000);
    ViInt32 length = -1;
    EXPECT_EQ(driver_->actualRecordLength(sim_, &length), VI_SUCCESS);
    EXPECT_EQ(length, 1000);
    fake().setInt64(handle(), "", VUSCOPE_ATTR_HORZ_RECORD_LENGTH, 3000000000LL);
    // The first read may have left 1000 in the cache. Dropping it makes the next read go to the
    // device for the new length.
    Ivi_InvalidateAllAttributes(sim_);
    length = -1;
    EXPECT_EQ(driver_->actualRecordLength(sim_, &length), kFailure);
    // The caller's variable keeps its old content when the length is refused, so a caller must
    // look at the status before using it.
    EXPECT_EQ(length, -1);
    EXPECT_EQ(takeError(sim_).primary, kFailure);
}

TEST_F(ConfigurationOperations, NullReadBackOutputs) {
    // Position 2 is the output pointer itself, right after the session. The three read-back
    // functions share the status but have a text each.
    EXPECT_EQ(driver_->sampleRate(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3081);
    EXPECT_EQ(driver_->actualRecordLength(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3082);
    EXPECT_EQ(driver_->sampleMode(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3102);
    // A null channel name is another case: it has its own status and leaves no error information.
    EXPECT_EQ(driver_->configureSampleRate(sim_, nullptr, 1.0), code32(0xBFFA0011u));
    expectNoError();
}

// ---- Vertical

TEST_F(ConfigurationOperations, VerticalWritesInOrderAndChannelMatchesIt) {
    // The filter keeps the comparison to these five and ignores other writes the operations may
    // make.
    const std::vector<ViAttr> ids{VUSCOPE_ATTR_CHANNEL_ENABLED, VUSCOPE_ATTR_PROBE_ATTENUATION,
                                  VUSCOPE_ATTR_VERTICAL_RANGE, VUSCOPE_ATTR_VERTICAL_OFFSET,
                                  VUSCOPE_ATTR_VERTICAL_COUPLING};
    EXPECT_EQ(driver_->configureVertical(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), VI_SUCCESS);
    const Writes vertical = writes(ids);
    ASSERT_EQ(vertical.size(), 5u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(vertical[i].id, ids[i]);
    mark();
    EXPECT_EQ(driver_->configureChannel(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), VI_SUCCESS);
    // Compares channels and values as well as ids, so configureChannel has to pass its arguments
    // on in the same places as configureVertical.
    EXPECT_EQ(writes(ids), vertical);
}

TEST_F(ConfigurationOperations, VerticalFailureStopsTheWritesWithItsStepsReport) {
    // The enable flag is a ViBoolean write, so the first ViReal64 write is the probe attenuation,
    // the second step. That gives two logged writes: the one that passed and the refused one.
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", kFailure);
    EXPECT_EQ(driver_->configureVertical(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), kFailure);
    expectError(kFailure, 6, 3161);
    EXPECT_EQ(writes({VUSCOPE_ATTR_CHANNEL_ENABLED, VUSCOPE_ATTR_PROBE_ATTENUATION,
                      VUSCOPE_ATTR_VERTICAL_RANGE, VUSCOPE_ATTR_VERTICAL_OFFSET,
                      VUSCOPE_ATTR_VERTICAL_COUPLING})
                  .size(),
              2u);
    // A coercion warning alone is no failure.
    IviStandIn_SetNextResult("Ivi_SetAttributeViInt32", kWarning);
    EXPECT_EQ(driver_->configureVertical(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, VerticalStepsInOrderWithTheirReports) {
    expectStepsInOrder(
        {"configureVertical",
         [&] { return driver_->configureVertical(sim_, "0", 2.0, 0.1, 1, 10.0, VI_TRUE); },
         {{VUSCOPE_ATTR_CHANNEL_ENABLED, kBoolean, 3160, 7},
          {VUSCOPE_ATTR_PROBE_ATTENUATION, kReal64, 3161, 6},
          {VUSCOPE_ATTR_VERTICAL_RANGE, kReal64, 3162, 3},
          {VUSCOPE_ATTR_VERTICAL_OFFSET, kReal64, 3163, 4},
          {VUSCOPE_ATTR_VERTICAL_COUPLING, kInt32, 3164, 5}}});
}

TEST_F(ConfigurationOperations, RefusedOffsetLeavesTheEarlierValuesOnTheDevice) {
    // The refusal comes from the device this time. The layer below has then already recorded error
    // information, and the step's own text must not replace it.
    fake().scriptResult(kDeviceDouble, VUSCOPE_ATTR_VERTICAL_OFFSET, kDeviceError);
    EXPECT_EQ(driver_->configureVertical(sim_, "1", 4.0, 0.5, 0, 10.0, VI_TRUE), kDeviceError);
    // The device's own error information, recorded first, is kept.
    const vutest::RecordedError error = takeError(sim_);
    EXPECT_EQ(error.primary, kDeviceError);
    EXPECT_NE(error.elaboration, text(3163));
    // The fake device gives a boolean as "true", unlike the engine's call log, where it is "1".
    EXPECT_EQ(device(VUSCOPE_ATTR_CHANNEL_ENABLED, "1"), "true");
    EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_PROBE_ATTENUATION, "1")), 10.0);
    EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_VERTICAL_RANGE, "1")), 4.0);
    // The refused offset was not stored and the coupling after it was not attempted. Nothing is
    // rolled back, so the device is left with the first three values.
    EXPECT_FALSE(fake().hasValue(handle(), "1", VUSCOPE_ATTR_VERTICAL_OFFSET));
    EXPECT_FALSE(fake().hasValue(handle(), "1", VUSCOPE_ATTR_VERTICAL_COUPLING));
}

TEST_F(ConfigurationOperations, ChanCharacteristicsFailureOnTheSecondChannel) {
    struct Case {
        ViAttr failing;
        int elaboration;
        ViInt32 position;
    };
    // The second attribute is run too because it fails one write later: the impedance of channel 1
    // has already gone through by then.
    for (const Case& c : {Case{VUSCOPE_ATTR_INPUT_IMPEDANCE, 3158, 3},
                          Case{VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, 3159, 4}}) {
        SCOPED_TRACE(c.failing);
        // The second round writes the same values as the first. With a filled cache they might not
        // reach the device, and the scripted answers would be left waiting.
        Ivi_InvalidateAllAttributes(sim_);
        mark();
        // Channel 0's write of the attribute passes, channel 1's is refused.
        fake().scriptResult(kDeviceDouble, static_cast<int32_t>(c.failing), 0);
        // Scripted answers are used up in order. The 0 above serves channel 0, so this refusal
        // falls on channel 1.
        fake().scriptResult(kDeviceDouble, static_cast<int32_t>(c.failing), kDeviceError);
        EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "0,1", 1.0e6, 2.0e7), kDeviceError);
        EXPECT_EQ(takeError(sim_).primary, kDeviceError);
        const Writes made = writes();
        // A refused impedance is write three, after both writes of channel 0; a refused frequency
        // is write four. The refused write must be the last in either case.
        ASSERT_GE(made.size(), 3u);
        EXPECT_EQ(made.back(),
                  (Write{c.failing, "1",
                         c.failing == VUSCOPE_ATTR_INPUT_IMPEDANCE ? "1000000" : "20000000"}));
        // The failure on channel 1 does not undo channel 0, which keeps both of its values.
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_INPUT_IMPEDANCE, "0")), 1.0e6);
        EXPECT_DOUBLE_EQ(std::stod(device(VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, "0")), 2.0e7);

        // A failure that left no error information gets the step's report.
        IviStandIn_SetNextResultForAttribute(kReal64, c.failing, kFailure);
        EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "1", 1.0e6, 2.0e7), kFailure);
        expectError(kFailure, c.position, c.elaboration);
    }
}

TEST_F(ConfigurationOperations, ChanCharacteristicsChannelByChannel) {
    // The list is taken apart and the writes go channel by channel: impedance and frequency of
    // channel 0, then those of channel 1, not one attribute across the whole list.
    EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "0,1", 50.0, 2.0e8), VI_SUCCESS);
    EXPECT_EQ(writes(), (Writes{{VUSCOPE_ATTR_INPUT_IMPEDANCE, "0", "50"},
                                {VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, "0", "200000000"},
                                {VUSCOPE_ATTR_INPUT_IMPEDANCE, "1", "50"},
                                {VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, "1", "200000000"}}));
    IviStandInCall call{};
    // The option flags are not part of Write, so the log is walked again to check that these
    // writes are made with no options set.
    for (int i = mark_; IviStandIn_CallLogEntry(i, &call); ++i) {
        if (std::string(call.function) == "Ivi_SetAttributeViReal64") {
            EXPECT_EQ(call.optionFlags, 0) << call.attributeId;
        }
    }
    mark();
    // One unknown channel refuses the whole list. The log must stay empty even for the valid
    // channel 0, so the names are checked before the first write.
    EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "0,7", 50.0, 2.0e8) < 0, true);
    // The refusal of the channel list has a text of its own and must not look like a failed
    // impedance write.
    EXPECT_NE(takeError(sim_).elaboration, text(3158));
    EXPECT_EQ(writes(), Writes{});
}

// ---- Triggers

TEST_F(ConfigurationOperations, EdgeTriggerWritesInOrder) {
    // Exactly one of the last two arguments is non-zero; TriggerSourceChecks covers the refusal
    // when both are.
    EXPECT_EQ(driver_->configureTriggerEdge(sim_, "0", 0.5, 1, 1, 1e-6, 0.0), VI_SUCCESS);
    const Writes made = writes();
    std::vector<ViAttr> order;
    for (const Write& w : made) order.push_back(w.id);
    EXPECT_EQ(order,
              (std::vector<ViAttr>{VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_TRIGGER_SOURCE,
                                   VUSCOPE_ATTR_TRIGGER_DELAY_TIME, VUSCOPE_ATTR_TRIGGER_HOLDOFF,
                                   VUSCOPE_ATTR_TRIGGER_LEVEL, VUSCOPE_ATTR_TRIGGER_COUPLING,
                                   VUSCOPE_ATTR_TRIGGER_SLOPE}));
    EXPECT_EQ(made.front().value, "1");
}

TEST_F(ConfigurationOperations, TriggerStepsInOrderWithTheirReports) {
    // The same attribute may be reported differently by different operations: the coupling has
    // 3143 for the edge, hysteresis and window triggers but 3151 for the video, glitch, width and
    // runt ones. Positions are named by configureTriggerSource alone. Steps without a code, such
    // as the glitch and width settings, return their status silently. When an operation gains or
    // moves a write, its row here has to follow.
    const std::vector<Operation> operations{
        {"configureTriggerSource",
         [&] { return driver_->configureTriggerSource(sim_, "0", 1, 0.0, 1e-6); },
         {{VUSCOPE_ATTR_TRIGGER_TYPE, kInt32, 3136, 3},
          {VUSCOPE_ATTR_TRIGGER_SOURCE, kString, 3149, 2},
          {VUSCOPE_ATTR_TRIGGER_DELAY_TIME, kReal64, 3152, 4},
          {VUSCOPE_ATTR_TRIGGER_HOLDOFF, kReal64, 3150, 5}}},
        {"configureTrigger",
         [&] { return driver_->configureTrigger(sim_, 6, 1e-6); },
         {{VUSCOPE_ATTR_TRIGGER_TYPE, kInt32, 3136},
          {VUSCOPE_ATTR_TRIGGER_SOURCE, kString, kNoText},
          {VUSCOPE_ATTR_TRIGGER_HOLDOFF, kReal64, 3150}}},
        {"configureTriggerCoupling",
         [&] { return driver_->configureTriggerCoupling(sim_, 1); },
         {{VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3151}}},
        {"configureEdgeTrigger",
         [&] { return driver_->configureEdgeTrigger(sim_, 0.5, 1, 1); },
         {{VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3143},
          {VUSCOPE_ATTR_TRIGGER_SLOPE, kInt32, 3146}}},
        {"configureEdgeTriggerSource",
         [&] { return driver_->configureEdgeTriggerSource(sim_, "1", 0.5, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SOURCE, kString, 3149},
          {VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_TRIGGER_SLOPE, kInt32, 3146},
          {VUSCOPE_ATTR_TRIGGER_TYPE, kInt32},
          {VUSCOPE_ATTR_TRIGGER_HYSTERESIS, kReal64}}},
        {"configureHysteresisTrigger",
         [&] { return driver_->configureHysteresisTrigger(sim_, 1, 1, 0.5, 0.1); },
         {{VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_TRIGGER_SLOPE, kInt32, 3146},
          {VUSCOPE_ATTR_TRIGGER_HYSTERESIS, kReal64, 3147},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3143}}},
        {"configureWindowTrigger",
         [&] { return driver_->configureWindowTrigger(sim_, 1, 0, 0.4, 0.5); },
         {{VUSCOPE_ATTR_TRIGGER_WINDOW_LOW_LEVEL, kReal64, 3145},
          {VUSCOPE_ATTR_TRIGGER_WINDOW_HIGH_LEVEL, kReal64, 3144},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3143},
          {VUSCOPE_ATTR_TRIGGER_WINDOW_MODE, kInt32, 3142}}},
        {"configureDigitalTrigger",
         [&] { return driver_->configureDigitalTrigger(sim_, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SLOPE, kInt32, 3146}}},
        {"configureVideoTrigger",
         [&] { return driver_->configureVideoTrigger(sim_, VI_TRUE, 1, 1, 10, 1, 1); },
         {{VUSCOPE_ATTR_ENABLE_DC_RESTORE, kBoolean, 3157},
          {VUSCOPE_ATTR_TV_TRIGGER_SIGNAL_FORMAT, kInt32, 3156},
          {VUSCOPE_ATTR_TV_TRIGGER_EVENT, kInt32, 3155},
          {VUSCOPE_ATTR_TV_TRIGGER_LINE_NUMBER, kInt32, 3153},
          {VUSCOPE_ATTR_TV_TRIGGER_POLARITY, kInt32, 3154},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3151}}},
        {"configureTVTriggerSource",
         [&] { return driver_->configureTVTriggerSource(sim_, "0", 1, 1, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SOURCE, kString},
          {VUSCOPE_ATTR_TV_TRIGGER_SIGNAL_FORMAT, kInt32, 3156},
          {VUSCOPE_ATTR_TV_TRIGGER_EVENT, kInt32, 3155},
          {VUSCOPE_ATTR_TV_TRIGGER_POLARITY, kInt32, 3154}}},
        {"configureGlitchTrigger",
         [&] { return driver_->configureGlitchTrigger(sim_, 1, 1, 1, 0.5, 1e-6); },
         {{VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_GLITCH_WIDTH, kReal64},
          {VUSCOPE_ATTR_GLITCH_POLARITY, kInt32},
          {VUSCOPE_ATTR_GLITCH_CONDITION, kInt32},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3151}}},
        {"configureWidthTrigger",
         [&] { return driver_->configureWidthTrigger(sim_, 1, 1, 1, 0.5, 1e-6, 2e-6); },
         {{VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_WIDTH_LOW_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_WIDTH_HIGH_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_WIDTH_POLARITY, kInt32},
          {VUSCOPE_ATTR_WIDTH_CONDITION, kInt32},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3151}}},
        {"configureRuntTrigger",
         [&] { return driver_->configureRuntTrigger(sim_, 1, 1, 0.1, 0.5); },
         {{VUSCOPE_ATTR_RUNT_LOW_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_RUNT_HIGH_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_RUNT_POLARITY, kInt32},
          {VUSCOPE_ATTR_TRIGGER_COUPLING, kInt32, 3151}}},
        {"configureGlitchTriggerSource",
         [&] { return driver_->configureGlitchTriggerSource(sim_, "0", 0.5, 1e-6, 1, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SOURCE, kString},
          {VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_GLITCH_WIDTH, kReal64},
          {VUSCOPE_ATTR_GLITCH_POLARITY, kInt32},
          {VUSCOPE_ATTR_GLITCH_CONDITION, kInt32}}},
        {"configureWidthTriggerSource",
         [&] { return driver_->configureWidthTriggerSource(sim_, "0", 0.5, 1e-6, 2e-6, 1, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SOURCE, kString},
          {VUSCOPE_ATTR_TRIGGER_LEVEL, kReal64, 3148},
          {VUSCOPE_ATTR_WIDTH_LOW_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_WIDTH_HIGH_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_WIDTH_POLARITY, kInt32},
          {VUSCOPE_ATTR_WIDTH_CONDITION, kInt32}}},
        {"configureRuntTriggerSource",
         [&] { return driver_->configureRuntTriggerSource(sim_, "0", 0.1, 0.5, 1); },
         {{VUSCOPE_ATTR_TRIGGER_SOURCE, kString},
          {VUSCOPE_ATTR_RUNT_LOW_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_RUNT_HIGH_THRESHOLD, kReal64},
          {VUSCOPE_ATTR_RUNT_POLARITY, kInt32}}},
    };
    // The operations run one after another on one session, so each starts from the trigger
    // settings the previous one left behind.
    for (const Operation& op : operations) expectStepsInOrder(op);
}

// The first warning is the result, reported with its step's elaboration.
TEST_F(ConfigurationOperations, TriggerWarningsKeepTheFirst) {
    // The level is written without a warning, then coupling and slope warn with different codes.
    // This shows that the first is kept, not the last or the larger.
    IviStandIn_SetNextResultForAttribute(kInt32, VUSCOPE_ATTR_TRIGGER_COUPLING, kWarning);
    IviStandIn_SetNextResultForAttribute(kInt32, VUSCOPE_ATTR_TRIGGER_SLOPE, kWarning + 1);
    mark();
    EXPECT_EQ(driver_->configureEdgeTrigger(sim_, 0.5, 1, 1), kWarning);
    expectError(kWarning, 0, 3143);
    // A warning does not end the sequence: the slope is still written after the coupling has
    // warned.
    EXPECT_EQ(writes().size(), 3u);
}

// The one write is reported with its elaboration whatever its status, a
// warning too, and its status returned.
TEST_F(ConfigurationOperations, SingleWritesReportAnyStatus) {
    // Holds one step instead of a list, as these operations make a single write and differ from
    // the sequences in reporting warnings too.
    struct Case {
        const char* name;
        std::function<ViStatus()> call;
        Step step;
    };
    const std::vector<Case> cases{
        {"configureTVTriggerLineNumber",
         [&] { return driver_->configureTVTriggerLineNumber(sim_, 17); },
         {VUSCOPE_ATTR_TV_TRIGGER_LINE_NUMBER, kInt32, 3153}},
        {"adjustSampleClockRelativeDelay",
         [&] { return driver_->adjustSampleClockRelativeDelay(sim_, 1e-9); },
         {VUSCOPE_ATTR_SAMP_CLK_RELATIVE_DELAY, kReal64, 3133}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both statuses must come back unchanged with the same text and no parameter position.
        for (ViStatus engine : {kWarning, kFailure}) {
            IviStandIn_SetNextResultForAttribute(c.step.engine, c.step.id, engine);
            EXPECT_EQ(c.call(), engine);
            expectError(engine, 0, c.step.elaboration);
        }
        // The scripted result was used up by the previous call, so this one succeeds and must
        // record nothing.
        EXPECT_EQ(c.call(), VI_SUCCESS);
        expectNoError();
    }
}

TEST_F(ConfigurationOperations, TriggerSourceChecks) {
    // The last two arguments are both non-zero, which is refused. The refusal comes after two
    // writes, which by the order in EdgeTriggerWritesInOrder are the trigger type and the source.
    EXPECT_EQ(driver_->configureTriggerEdge(sim_, "0", 0.5, 1, 1, 1e-6, 1e-6), code32(0xBFFA402Cu));
    EXPECT_EQ(writes().size(), 2u);
    takeError(sim_);
    mark();
    // This combination of source and type is refused up front, before the first write. The call
    // further down shows that the same source is accepted with type 1.
    EXPECT_EQ(driver_->configureTriggerSource(sim_, "VAL_IMMEDIATE", 1002, 0.0, 0.0),
              code32(0xBFFA4076u));
    expectError(code32(0xBFFA4076u), 0, 3167);
    EXPECT_EQ(writes(), Writes{});
    EXPECT_EQ(driver_->configureTriggerSource(sim_, "VAL_IMMEDIATE", 1, 0.0, 0.0), VI_SUCCESS);
    mark();
    // The immediate trigger takes no settings and writes fixed ones: type 6, the immediate source,
    // and zero for delay and holdoff, which also clears what an earlier trigger set up.
    EXPECT_EQ(driver_->configureTriggerImmediate(sim_), VI_SUCCESS);
    EXPECT_EQ(writes(), (Writes{{VUSCOPE_ATTR_TRIGGER_TYPE, "", "6"},
                                {VUSCOPE_ATTR_TRIGGER_SOURCE, "", "VAL_IMMEDIATE"},
                                {VUSCOPE_ATTR_TRIGGER_DELAY_TIME, "", "0"},
                                {VUSCOPE_ATTR_TRIGGER_HOLDOFF, "", "0"}}));
}

TEST_F(ConfigurationOperations, WindowLevelsInOrder) {
    // Equal levels are refused: the low level must lie below the high one, as 0.4 and 0.5 do. The
    // check comes after the four writes, so a refused call has already changed the session.
    EXPECT_EQ(driver_->configureWindowTrigger(sim_, 1, 0, 0.5, 0.5), kFailure);
    expectError(kFailure, 0, 3141);
    EXPECT_EQ(writes().size(), 4u);
    EXPECT_EQ(driver_->configureWindowTrigger(sim_, 1, 0, 0.4, 0.5), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, EdgeTriggerSourceSetsTheImpliedType) {
    // Lists which of trigger type and hysteresis the source name brings along. A channel gives
    // type 1 and resets the hysteresis, the external source resets the hysteresis alone, and the
    // immediate and PFI sources set just the type, 6 and 1002.
    struct Case {
        const char* source;
        Writes implied;
    };
    const std::vector<Case> cases{
        {"0", {{VUSCOPE_ATTR_TRIGGER_TYPE, "", "1"}, {VUSCOPE_ATTR_TRIGGER_HYSTERESIS, "", "0"}}},
        {"VAL_EXTERNAL", {{VUSCOPE_ATTR_TRIGGER_HYSTERESIS, "", "0"}}},
        {"VAL_IMMEDIATE", {{VUSCOPE_ATTR_TRIGGER_TYPE, "", "6"}}},
        {"VAL_PFI_1", {{VUSCOPE_ATTR_TRIGGER_TYPE, "", "1002"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        mark();
        // The status may be a warning here, but no error information may be left behind, as the
        // check at the end of the loop shows.
        EXPECT_GE(driver_->configureEdgeTriggerSource(sim_, c.source, 0.0, 1), 0);
        EXPECT_EQ(writes({VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_TRIGGER_HYSTERESIS}), c.implied);
        expectNoError();
    }
}

// ---- Clock and acquisition

TEST_F(ConfigurationOperations, RefusedInputClockLeavesTheOtherSources) {
    // The first ViString write is the input clock, so its report, position 2, is expected and the
    // two other sources are not attempted.
    IviStandIn_SetNextResult("Ivi_SetAttributeViString", kFailure);
    EXPECT_EQ(
        driver_->configureClock(sim_, "VAL_PXI_CLOCK", "VAL_NO_SOURCE", "VAL_NO_SOURCE", VI_FALSE),
        kFailure);
    expectError(kFailure, 2, 3130);
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(ConfigurationOperations, ClockStepsInOrderWithTheirReports) {
    expectStepsInOrder({"configureClock",
                        [&] {
                            return driver_->configureClock(sim_, "VAL_PXI_CLOCK", "VAL_NO_SOURCE",
                                                           "VAL_NO_SOURCE", VI_FALSE);
                        },
                        {{VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, kString, 3130, 2},
                         {VUSCOPE_ATTR_OUTPUT_CLOCK_SOURCE, kString, 3129, 3},
                         {VUSCOPE_ATTR_CLOCK_SYNC_PULSE_SOURCE, kString, 3128, 4}}});
}

// Warnings of the writes do not stop the sequence and are dropped.
TEST_F(ConfigurationOperations, ClockWarningsAreDropped) {
    // The warnings are placed on the device, so they come back through the engine on real writes.
    // All three sources get one, to show that neither the first nor a later one changes the
    // result.
    for (ViAttr id : {VUSCOPE_ATTR_INPUT_CLOCK_SOURCE, VUSCOPE_ATTR_OUTPUT_CLOCK_SOURCE,
                      VUSCOPE_ATTR_CLOCK_SYNC_PULSE_SOURCE}) {
        fake().scriptResult(kDeviceString, static_cast<int32_t>(id), kDeviceWarning);
    }
    EXPECT_EQ(
        driver_->configureClock(sim_, "VAL_PXI_CLOCK", "VAL_RTSI_0", "VAL_NO_SOURCE", VI_TRUE),
        VI_SUCCESS);
    // The values are read from the device to prove that the writes after a warning were still
    // made.
    EXPECT_EQ(device(VUSCOPE_ATTR_INPUT_CLOCK_SOURCE), "VAL_PXI_CLOCK");
    EXPECT_EQ(device(VUSCOPE_ATTR_OUTPUT_CLOCK_SOURCE), "VAL_RTSI_0");
    EXPECT_EQ(device(VUSCOPE_ATTR_CLOCK_SYNC_PULSE_SOURCE), "VAL_NO_SOURCE");
}

TEST_F(ConfigurationOperations, AcquisitionTypeReportsErrorsAndDropsWarnings) {
    for (const auto& call : std::vector<std::function<ViStatus(ViInt32)>>{
             [&](ViInt32 type) { return driver_->configureAcquisitionType(sim_, type); },
             [&](ViInt32 type) { return driver_->configureAcquisition(sim_, type); }}) {
        // Both operations must treat the type alike: an engine failure is reported at position 2
        // with the same text.
        IviStandIn_SetNextResultForAttribute(kInt32, VUSCOPE_ATTR_ACQUISITION_TYPE, kFailure);
        EXPECT_EQ(call(0), kFailure);
        expectError(kFailure, 2, 3103);
        // For the second operation the type 0 is already in the cache from the first. Dropping it
        // forces a device call, so the scripted warning is met.
        Ivi_InvalidateAllAttributes(sim_);
        fake().scriptResult(kDeviceInt32, VUSCOPE_ATTR_ACQUISITION_TYPE, kDeviceWarning);
        EXPECT_EQ(call(0), VI_SUCCESS);
        EXPECT_EQ(device(VUSCOPE_ATTR_ACQUISITION_TYPE), "0");
    }
}

TEST_F(ConfigurationOperations, ExportedSignalsJoinOrReplaceTheTerminals) {
    // The current terminals are read through the driver object, as its
    // export does.
    static vuscopesdi::tSDIBaseImpl* reader = nullptr;
    // A static variable can be used in the lambda without a capture. It is set anew on each run,
    // because the driver object belongs to the current fixture.
    reader = driver_;
    IviServices services = iviServices();
    services.getAttributeWithOptionsViString = [](ViSession vi, ViConstString channel, ViAttr id,
                                                  ViInt32 options, ViInt32 size, ViChar* buffer) {
        return reader->getAttributeWithOptionsViString(vi, channel, id, options, size, buffer);
    };
    // The services are shared beyond this test, so the previous set is kept and put back at the
    // end. The checks in between are EXPECTs, which do not leave the function early and so cannot
    // skip that.
    const IviServices previous = installIviServices(services);
    // VAL_NO_SOURCE stands for no terminal. The first export must replace it rather than join it,
    // or the result would begin with that name instead of being "PFI0,PFI1".
    fake().setString(handle(), "", VUSCOPE_ATTR_EXPORTED_REF_TRIGGER_OUTPUT_TERMINAL,
                     "VAL_NO_SOURCE");
    EXPECT_EQ(driver_->exportSignal(sim_, 1, "PFI0"), VI_SUCCESS);
    EXPECT_EQ(driver_->exportSignal(sim_, 1, "PFI1"), VI_SUCCESS);
    EXPECT_EQ(device(VUSCOPE_ATTR_EXPORTED_REF_TRIGGER_OUTPUT_TERMINAL), "PFI0,PFI1");
    // The clock signals replace the whole value.
    EXPECT_EQ(driver_->exportSignal(sim_, 101, "PFI0"), VI_SUCCESS);
    EXPECT_EQ(driver_->exportSignal(sim_, 101, "PFI1"), VI_SUCCESS);
    EXPECT_EQ(device(VUSCOPE_ATTR_EXPORT_SAMP_CLK_OUTPUT_TERM), "PFI1");
    expectNoError();
    // Without this, later tests would read through a lambda whose driver object belongs to this
    // test's fixture.
    installIviServices(previous);
}

TEST_F(ConfigurationOperations, ComponentCountFollowsTheInterleaving) {
    struct Case {
        ViBoolean interleaved, iq;
        ViInt32 kind, count;
    };
    // With interleaved data on, the count is 2 for both kinds tried, 0 and 9. With it off, the IQ
    // flag makes a difference for kind 4, which gives 2, but not for kinds 0 and 9, which give 1.
    // With both flags off, kind 4 gives 1.
    for (const Case& c : {Case{VI_FALSE, VI_TRUE, 0, 1}, Case{VI_FALSE, VI_TRUE, 9, 1},
                          Case{VI_FALSE, VI_TRUE, 4, 2}, Case{VI_TRUE, VI_FALSE, 0, 2},
                          Case{VI_TRUE, VI_FALSE, 9, 2}, Case{VI_FALSE, VI_FALSE, 4, 1}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_GE(Ivi_SetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA, 0,
                                            c.interleaved),
                  0);
        ASSERT_GE(
            Ivi_SetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA, 0, c.iq),
            0);
        // Starts at 0, which no case expects, so an output left unwritten is noticed.
        ViInt32 count = 0;
        EXPECT_GE(driver_->getComponentCount(sim_, c.kind, &count), 0);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace

}  // namespace configuration_operations_test
}  // namespace vuscopecommon
