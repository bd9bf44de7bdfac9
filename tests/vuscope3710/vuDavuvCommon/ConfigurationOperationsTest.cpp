// The driver object's configuration operations on a simulated session with
// its attribute table: the engine writes in order (from the engine's call
// log), the error information of a failing step, and the values read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuscope3710/vuDavuvSDI/AttributeTableTesting.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {
namespace {

constexpr ViStatus code32(uint32_t code) {
    return static_cast<ViStatus>(code);
}
constexpr ViStatus kFailure = code32(0xBFFA0010u);
constexpr ViStatus kWarning = code32(0x3FFA4001u);

struct Write {
    ViAttr id;
    std::string channel;
    std::string value;
    bool operator==(const Write&) const = default;
};
using Writes = std::vector<Write>;

std::ostream& operator<<(std::ostream& out, const Write& w) {
    return out << "{" << w.id << ", \"" << w.channel << "\", " << w.value << "}";
}

class ConfigurationOperations : public vutest::AttributeTableTest {
  protected:
    void SetUp() override {
        AttributeTableTest::SetUp();
        buildTable();
        takeError(sim_);
        mark();
    }
    void mark() { mark_ = IviStandIn_CallLogSize(); }
    // The attribute writes the engine was asked for since the mark, of ids.
    Writes writes(const std::vector<ViAttr>& ids = {}) const {
        Writes found;
        IviStandInCall call{};
        for (int i = mark_; IviStandIn_CallLogEntry(i, &call); ++i) {
            if (std::string(call.function).rfind("Ivi_SetAttributeVi", 0) != 0) continue;
            if (!ids.empty() && std::find(ids.begin(), ids.end(), call.attributeId) == ids.end())
                continue;
            found.push_back({call.attributeId, call.channelName, call.value});
        }
        return found;
    }
    std::string text(int code) const {
        vuhtl::String expected;
        EXPECT_EQ(vumxlDavuvElaborations::getElaborationString(sim_, code, expected), 0);
        return expected.c_str();
    }
    // The error information names primary, the parameter position (0: none)
    // and the text of elaboration.
    void expectError(ViStatus primary, ViInt32 position, int elaboration) {
        const vutest::RecordedError error = takeError(sim_);
        EXPECT_EQ(error.primary, primary);
        EXPECT_EQ(error.secondary, position > 0 ? Ivi_ParamPositionError(position) : 0);
        EXPECT_EQ(error.elaboration, text(elaboration));
    }
    void expectNoError() { EXPECT_EQ(takeError(sim_).primary, 0); }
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
    IviStandIn_SetNextResult("Ivi_SetAttributeViInt64", kFailure);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), kFailure);
    expectError(kFailure, 3, 3083);

    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", kFailure);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), kFailure);
    expectNoError();

    // Warnings of the writes are dropped.
    IviStandIn_SetNextResult("Ivi_SetAttributeViReal64", kWarning);
    EXPECT_EQ(driver_->configureHorizontal(sim_, 0.001, 1000, 50.0), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, ContinuousRecordsSetTheFetchDefaultsUnlessTheUserChose) {
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", 0, 0), VI_SUCCESS);
    ViBoolean flag = VI_TRUE;
    ASSERT_GE(Ivi_GetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_NUMBER_OF_RECORDS_IS_FINITE, 0,
                                        &flag),
              0);
    EXPECT_EQ(flag, VI_FALSE);
    ASSERT_GE(Ivi_GetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_ALLOW_MORE_RECORDS_THAN_MEMORY, 0,
                                        &flag),
              0);
    EXPECT_EQ(flag, VI_TRUE);
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), 1);
    EXPECT_EQ(int32(VUSCOPE_ATTR_FETCH_RECORD_MODE), 1);
    EXPECT_FALSE(Ivi_AttributeWasSetByUser(sim_, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS));

    // A default written here gives way to the other selector's default.
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", 1, 5), VI_SUCCESS);
    EXPECT_EQ(int64(VUSCOPE_ATTR_FETCH_NUM_RECORDS), -1);
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_NUM_RECORDS), 5);
}

TEST_F(ConfigurationOperations, UserFetchRelativeToSurvivesEitherSamplesSelector) {
    ASSERT_EQ(driver_->setAttributeViInt32(sim_, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, 482),
              VI_SUCCESS);
    for (ViInt32 finite : {0, 1}) {
        EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", finite, 500), VI_SUCCESS);
        EXPECT_EQ(int32(VUSCOPE_ATTR_FETCH_RELATIVE_TO), 482);
    }
}

TEST_F(ConfigurationOperations, FiniteSamplesGoToTheMinimumPointsThenTheDefaults) {
    EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", 1, 500), VI_SUCCESS);
    EXPECT_EQ(writes({VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE,
                      VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_FETCH_RELATIVE_TO}),
              (Writes{{VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, "", "500"},
                      {VUSCOPE_ATTR_NUMBER_OF_SAMPLES_IS_FINITE, "0", "1"},
                      {VUSCOPE_ATTR_TRIGGER_TYPE, "", "6"},
                      {VUSCOPE_ATTR_FETCH_RELATIVE_TO, "", "477"}}));
    EXPECT_EQ(int64(VUSCOPE_ATTR_HORZ_MIN_NUM_PTS), 500);
}

TEST_F(ConfigurationOperations, LargeCountsReachTheEngineUnchanged) {
    driver_->configureNumberOfRecords(sim_, "", 1, 3000000000LL);
    driver_->configureNumberOfSamples(sim_, "", 1, 3000000000LL);
    EXPECT_EQ(writes({VUSCOPE_ATTR_HORZ_NUM_RECORDS, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS}),
              (Writes{{VUSCOPE_ATTR_HORZ_NUM_RECORDS, "", "3000000000"},
                      {VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, "", "3000000000"}}));
    takeError(sim_);
}

TEST_F(ConfigurationOperations, AnUnknownSelectorWritesNothing) {
    EXPECT_EQ(driver_->configureNumberOfSamples(sim_, "0", 2, 10), code32(0xBFFA4001u));
    expectError(code32(0xBFFA4001u), 0, 3087);
    EXPECT_EQ(driver_->configureNumberOfRecords(sim_, "0", -1, 10), code32(0xBFFA4001u));
    takeError(sim_);
    EXPECT_EQ(writes(), Writes{});
}

TEST_F(ConfigurationOperations, NullReadBackOutputs) {
    EXPECT_EQ(driver_->sampleRate(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3081);
    EXPECT_EQ(driver_->actualRecordLength(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3082);
    EXPECT_EQ(driver_->sampleMode(sim_, nullptr), code32(0xBFFA000Fu));
    expectError(code32(0xBFFA000Fu), 2, 3102);
    EXPECT_EQ(driver_->configureSampleRate(sim_, nullptr, 1.0), code32(0xBFFA0011u));
    expectNoError();
}

// ---- Vertical

TEST_F(ConfigurationOperations, VerticalWritesInOrderAndChannelMatchesIt) {
    const std::vector<ViAttr> ids{VUSCOPE_ATTR_CHANNEL_ENABLED, VUSCOPE_ATTR_PROBE_ATTENUATION,
                                  VUSCOPE_ATTR_VERTICAL_RANGE, VUSCOPE_ATTR_VERTICAL_OFFSET,
                                  VUSCOPE_ATTR_VERTICAL_COUPLING};
    EXPECT_EQ(driver_->configureVertical(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), VI_SUCCESS);
    const Writes vertical = writes(ids);
    ASSERT_EQ(vertical.size(), 5u);
    for (size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(vertical[i].id, ids[i]);
    mark();
    EXPECT_EQ(driver_->configureChannel(sim_, "0", 2.0, 0.0, 1, 1.0, VI_TRUE), VI_SUCCESS);
    EXPECT_EQ(writes(ids), vertical);
}

TEST_F(ConfigurationOperations, VerticalFailureStopsTheWritesWithItsStepsReport) {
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

TEST_F(ConfigurationOperations, ChanCharacteristicsChannelByChannel) {
    EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "0,1", 50.0, 2.0e8), VI_SUCCESS);
    EXPECT_EQ(writes(), (Writes{{VUSCOPE_ATTR_INPUT_IMPEDANCE, "0", "50"},
                                {VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, "0", "200000000"},
                                {VUSCOPE_ATTR_INPUT_IMPEDANCE, "1", "50"},
                                {VUSCOPE_ATTR_MAX_INPUT_FREQUENCY, "1", "200000000"}}));
    mark();
    EXPECT_EQ(driver_->configureChanCharacteristics(sim_, "0,7", 50.0, 2.0e8) < 0, true);
    EXPECT_NE(takeError(sim_).elaboration, text(3158));
    EXPECT_EQ(writes(), Writes{});
}

// ---- Triggers

TEST_F(ConfigurationOperations, EdgeTriggerWritesInOrder) {
    EXPECT_EQ(driver_->configureTriggerEdge(sim_, "0", 0.5, 1, 1, 1e-6, 0.0), VI_SUCCESS);
    const Writes made = writes();
    std::vector<ViAttr> order;
    for (const Write& w : made) order.push_back(w.id);
    EXPECT_EQ(order, (std::vector<ViAttr>{VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_TRIGGER_SOURCE,
                                          VUSCOPE_ATTR_TRIGGER_DELAY_TIME,
                                          VUSCOPE_ATTR_TRIGGER_HOLDOFF, VUSCOPE_ATTR_TRIGGER_LEVEL,
                                          VUSCOPE_ATTR_TRIGGER_COUPLING,
                                          VUSCOPE_ATTR_TRIGGER_SLOPE}));
    EXPECT_EQ(made.front().value, "1");
}

TEST_F(ConfigurationOperations, TriggerSourceChecks) {
    EXPECT_EQ(driver_->configureTriggerEdge(sim_, "0", 0.5, 1, 1, 1e-6, 1e-6), code32(0xBFFA402Cu));
    EXPECT_EQ(writes().size(), 2u);
    takeError(sim_);
    mark();
    EXPECT_EQ(driver_->configureTriggerSource(sim_, "VAL_IMMEDIATE", 1002, 0.0, 0.0),
              code32(0xBFFA4076u));
    expectError(code32(0xBFFA4076u), 0, 3167);
    EXPECT_EQ(writes(), Writes{});
    EXPECT_EQ(driver_->configureTriggerSource(sim_, "VAL_IMMEDIATE", 1, 0.0, 0.0), VI_SUCCESS);
    mark();
    EXPECT_EQ(driver_->configureTriggerImmediate(sim_), VI_SUCCESS);
    EXPECT_EQ(writes(), (Writes{{VUSCOPE_ATTR_TRIGGER_TYPE, "", "6"},
                                {VUSCOPE_ATTR_TRIGGER_SOURCE, "", "VAL_IMMEDIATE"},
                                {VUSCOPE_ATTR_TRIGGER_DELAY_TIME, "", "0"},
                                {VUSCOPE_ATTR_TRIGGER_HOLDOFF, "", "0"}}));
}

TEST_F(ConfigurationOperations, WindowLevelsInOrder) {
    EXPECT_EQ(driver_->configureWindowTrigger(sim_, 1, 0, 0.5, 0.5), kFailure);
    expectError(kFailure, 0, 3141);
    EXPECT_EQ(writes().size(), 4u);
    EXPECT_EQ(driver_->configureWindowTrigger(sim_, 1, 0, 0.4, 0.5), VI_SUCCESS);
}

TEST_F(ConfigurationOperations, EdgeTriggerSourceSetsTheImpliedType) {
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
        EXPECT_GE(driver_->configureEdgeTriggerSource(sim_, c.source, 0.0, 1), 0);
        EXPECT_EQ(writes({VUSCOPE_ATTR_TRIGGER_TYPE, VUSCOPE_ATTR_TRIGGER_HYSTERESIS}), c.implied);
        expectNoError();
    }
}

// ---- Clock and acquisition

TEST_F(ConfigurationOperations, RefusedInputClockLeavesTheOtherSources) {
    IviStandIn_SetNextResult("Ivi_SetAttributeViString", kFailure);
    EXPECT_EQ(driver_->configureClock(sim_, "VAL_PXI_CLOCK", "VAL_NO_SOURCE", "VAL_NO_SOURCE",
                                      VI_FALSE),
              kFailure);
    expectError(kFailure, 2, 3130);
    EXPECT_EQ(writes().size(), 1u);
}

TEST_F(ConfigurationOperations, ComponentCountFollowsTheInterleaving) {
    struct Case {
        ViBoolean interleaved, iq;
        ViInt32 kind, count;
    };
    for (const Case& c : {Case{VI_FALSE, VI_TRUE, 0, 1}, Case{VI_FALSE, VI_TRUE, 9, 1},
                          Case{VI_FALSE, VI_TRUE, 4, 2}, Case{VI_TRUE, VI_FALSE, 0, 2},
                          Case{VI_TRUE, VI_FALSE, 9, 2}, Case{VI_FALSE, VI_FALSE, 4, 1}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_GE(Ivi_SetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_DATA, 0,
                                            c.interleaved),
                  0);
        ASSERT_GE(Ivi_SetAttributeViBoolean(sim_, "", VUSCOPE_ATTR_FETCH_INTERLEAVED_IQ_DATA, 0,
                                            c.iq),
                  0);
        ViInt32 count = 0;
        EXPECT_GE(driver_->getComponentCount(sim_, c.kind, &count), 0);
        EXPECT_EQ(count, c.count);
    }
}

}  // namespace
}  // namespace vuscopecommon
