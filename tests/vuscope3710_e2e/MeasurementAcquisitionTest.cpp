// The waveform measurements read the acquisition as the fetch does, on both
// devices: their fetch leaves the read pointers, so that fetches relative to
// the read pointer deliver every sample whatever is measured between them;
// once a setting discards the acquisition they refuse it as the fetch does,
// where they would otherwise answer from the samples they hold; and a write
// that leaves every setting's value in force discards nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace measurementacquisition {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 250e6;
constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);

class MeasurementAcquisition : public OnTestDevice {
  protected:
    void setInt32(ViAttr attribute, ViInt32 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", attribute, value), 0) << errorText(vi);
    }
    void setInt64(ViAttr attribute, ViInt64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", attribute, value), 0) << errorText(vi);
    }
    // What a fetch of channel 0 delivered (count -1: refused) and the
    // position of its first sample, in samples from the trigger.
    struct Piece {
        ViInt32 count = -1;
        double firstSample = -1.0;
        std::vector<ViReal64> volts;
    };
    Piece fetchChannel0(ViInt32 samples) {
        Piece piece;
        piece.volts.assign(static_cast<size_t>(samples), 0.0);
        vu3710API_WaveformInfo info{};
        const ViStatus status =
            vuDavuv3710_Fetch(vi, const_cast<ViChar*>("0"), 5.0, samples, piece.volts.data(), &info);
        EXPECT_EQ(status, 0) << errorText(vi);
        if (status != 0) return piece;
        piece.count = info.sampleCount;
        piece.volts.resize(static_cast<size_t>(info.sampleCount > 0 ? info.sampleCount : 0));
        piece.firstSample = info.relativeStartTime / info.sampleInterval;
        return piece;
    }
    // Channel 0's whole record, as a fetch from its start delivers it.
    Piece wholeRecord() {
        setInt32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER);
        return fetchChannel0(kSamples);
    }
};

// A read-pointer fetch of 300 samples or none, a measurement (scalar, array
// of a part of the record, or of samples the read-pointer fetch delivered),
// then read-pointer fetches to the end: every sample after the first fetch
// comes once, from where that fetch stopped, and the board model's samples
// are the record's.
TEST_P(MeasurementAcquisition, AMeasurementLeavesTheReadPointers) {
    struct Case {
        const char* name;
        ViInt32 before;  // samples fetched from the read pointer before the measurement
        ViInt64 measured;  // VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES (-1: the record)
        bool array;
    };
    const Case cases[] = {
        {"a scalar of the record", 0, -1, false},
        {"an array of 200 samples", 0, 200, true},
        {"an array of samples 0 to 499 after 300 fetched", 300, 500, true},
        {"a scalar of the record after 300 fetched", 300, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate));
        ASSERT_NO_FATAL_FAILURE(
            setInt32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER));
        if (c.before > 0) {
            EXPECT_EQ(fetchChannel0(c.before).count, c.before);
        }
        // The measurements count from the record's first sample.
        ASSERT_NO_FATAL_FAILURE(
            setInt32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER));
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, c.measured));
        if (c.array) {
            std::vector<ViReal64> values(kSamples);
            vu3710API_WaveformInfo info{};
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                        kSamples, values.data(), &info),
                      0)
                << errorText(vi);
            EXPECT_EQ(info.sampleCount, c.measured);
        } else {
            ViReal64 value = 0.0;
            EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value), 0)
                << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));

        ASSERT_NO_FATAL_FAILURE(
            setInt32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER));
        ViReal64 pointsDone = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_POINTS_DONE, &pointsDone), 0)
            << errorText(vi);
        EXPECT_EQ(pointsDone, kSamples - c.before);
        const Piece rest = fetchChannel0(kSamples);
        EXPECT_EQ(rest.count, kSamples - c.before);
        EXPECT_NEAR(rest.firstSample - wholeRecord().firstSample, c.before, 1e-6);
        if (GetParam().real) {
            const Piece record = wholeRecord();
            ASSERT_EQ(record.count, kSamples);
            EXPECT_EQ(rest.volts, std::vector<ViReal64>(record.volts.begin() + c.before,
                                                        record.volts.end()));
        }
    }
}

// A measurement of channel 0 or 1, a setting that discards the acquisition,
// the same measurement again: refused as a fetch of the channel is (no
// acquisition with these settings, or the channel not enabled), where it
// would otherwise answer from the samples it holds; the acquisition
// initiated again, it measures. Writes that end with the values in force
// (the vertical or the timing settings written again, a range set away and
// back) keep the acquisition: the fetch and the measurements answer.
TEST_P(MeasurementAcquisition, AMeasurementRefusesADiscardedAcquisitionAsTheFetchDoes) {
    enum class Change { Range, TriggerLevel, ChannelDisabled, SameVertical, SameTiming, RangeAwayAndBack };
    struct Case {
        const char* name;
        Change change;
        const char* channel;
        ViStatus refusal;
    };
    const Case cases[] = {
        {"range of channel 0", Change::Range, "0", kNotInitiated},
        {"trigger level", Change::TriggerLevel, "0", kNotInitiated},
        // The disable is a setting away from the acquisition: asked first,
        // as the fetch asks it, before the channel's enable.
        {"channel 1 disabled, channel 1 measured", Change::ChannelDisabled, "1", kNotInitiated},
        {"channel 1 disabled, channel 0 measured", Change::ChannelDisabled, "0", kNotInitiated},
        {"the vertical settings in force written again", Change::SameVertical, "0", 0},
        {"the timing and trigger in force written again", Change::SameTiming, "1", 0},
        {"range of channel 0 set away and back", Change::RangeAwayAndBack, "0", 0},
    };
    ViReal64 level = 0.0;
    ASSERT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, &level), 0)
        << errorText(vi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate));
        ViReal64 value = 0.0;
        ASSERT_EQ(vuDavuv3710_FetchMeasurement(vi, c.channel, 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
                  0)
            << errorText(vi);
        if (c.change == Change::Range || c.change == Change::SameVertical) {
            const ViReal64 range = c.change == Change::Range ? 5.0 : 10.0;
            ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", range, 0.0,
                                                    VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                      0)
                << errorText(vi);
        } else if (c.change == Change::SameTiming) {
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 1, VI_TRUE), 0)
                << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        } else if (c.change == Change::RangeAwayAndBack) {
            for (const ViReal64 range : {5.0, 10.0}) {
                ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, range), 0)
                    << errorText(vi);
            }
        } else if (c.change == Change::TriggerLevel) {
            ASSERT_EQ(
                vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, level + 0.5), 0)
                << errorText(vi);
        } else {
            ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                        VI_FALSE),
                      0)
                << errorText(vi);
        }
        std::vector<ViReal64> samples(kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_Fetch(vi, const_cast<ViChar*>(c.channel), 5.0, kSamples,
                                    samples.data(), &info),
                  c.refusal);
        const std::string fetchText = errorText(vi);
        value = -1.0;
        EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, c.channel, 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
                  c.refusal)
            << value;
        if (c.refusal != 0) {
            EXPECT_EQ(errorText(vi), fetchText);
        }
        std::vector<ViReal64> values(kSamples);
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, c.channel, 5.0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                    kSamples, values.data(), &info),
                  c.refusal);
        ViInt32 size = -1;
        if (c.refusal == kNotInitiated) {
            // Every enabled channel's size question is refused alike.
            EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size),
                      c.refusal);
        }

        // The settings of the next case's acquisition, both channels enabled.
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_LEVEL, level), 0)
            << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate));
        EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, c.channel, 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
                  0)
            << errorText(vi);
    }
}

// A refused initiate leaves the acquisition held: record 0 measured (the
// accumulated histogram 1,000 hits, VOLTAGE_MAX's statistics one value),
// then an initiate refused while the acquisition runs, or refused on a
// timing set away (and then set back), and record 0 measured again: it
// entered once, and still counts once.
TEST_P(MeasurementAcquisition, ARefusedInitiateKeepsTheRecordsOfTheAcquisitionHeld) {
    enum class Refused { WhileRunning, TimingSetAwayAndBack };
    constexpr ViStatus kAlreadyRunning = static_cast<ViStatus>(0xBFFA4009u);
    constexpr ViStatus kInvalidSettings = static_cast<ViStatus>(0xBFFA4003u);
    struct Running {
        double hits = 0.0;
        ViInt32 count = 0;
    };
    const auto running = [&]() {
        Running r;
        std::vector<ViReal64> histogram(4 * kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                                    4 * kSamples, histogram.data(), &info),
                  0)
            << errorText(vi);
        for (ViInt32 i = 0; i < info.sampleCount; ++i) r.hits += histogram[static_cast<size_t>(i)];
        ViReal64 value = 0, mean = 0, stdev = 0, min = 0, max = 0;
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value,
                                                    &mean, &stdev, &min, &max, &r.count),
                  0)
            << errorText(vi);
        return r;
    };
    ASSERT_EQ(vuDavuv3710_close(vi), 0);
    sessionClosed();
    for (const Refused refused : {Refused::WhileRunning, Refused::TimingSetAwayAndBack}) {
        SCOPED_TRACE(refused == Refused::WhileRunning ? "while running" : "timing set away and back");
        TestDeviceSession session(GetParam());
        vi = session.vi;
        ASSERT_NE(vi, VI_NULL);
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                                1.0, VI_TRUE),
                  0)
            << errorText(vi);
        const ViInt64 records = refused == Refused::WhileRunning ? 3 : 1;
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 0.0, records, VI_TRUE), 0)
            << errorText(vi);
        setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1);
        setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0);
        if (refused == Refused::WhileRunning) {
            ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
            ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, 1));
        } else {
            ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        }
        const Running before = running();
        EXPECT_EQ(before.hits, kSamples);
        EXPECT_EQ(before.count, 1);
        if (refused == Refused::WhileRunning) {
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kAlreadyRunning);
        } else {
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, 1000000, 0.0, 10000000, VI_TRUE), 0)
                << errorText(vi);
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kInvalidSettings);
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 0.0, records, VI_TRUE), 0)
                << errorText(vi);
        }
        vuDavuv3710_ClearError(vi);
        const Running after = running();
        EXPECT_EQ(after.hits, kSamples);
        EXPECT_EQ(after.count, 1);
        EXPECT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
        vi = VI_NULL;
    }
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, MeasurementAcquisition,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace measurementacquisition
