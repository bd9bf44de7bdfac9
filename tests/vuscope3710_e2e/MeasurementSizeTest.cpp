// The size of an array measurement asked before its fetch (ActualMeasWfmSize)
// against what the measurement's fetch then gives, on both devices: the
// count of the samples the fetch window delivers, or the same refusal. The
// window comes from the fetch attributes (relative-to, offset, the samples
// the measurements take); the processing steps and the measurement check
// their filter frequencies against the spacing of the record they receive.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace measurementsize {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 250e6;
constexpr ViInt32 kBuffer = 1 << 16;
constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);

struct Answer {
    ViStatus status;
    ViInt32 count;
    std::string text;
};

// The description of an error, without the lines that name where it arose.
std::string descriptionOf(const std::string& text) {
    return text.substr(0, text.find("\n\n"));
}

class MeasurementSize : public OnTestDevice {
  protected:
    void SetUp() override {
        OnTestDevice::SetUp();
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate));
    }

    Answer size(ViInt32 function) {
        ViInt32 count = -1;
        const ViStatus status = vuDavuv3710_ActualMeasWfmSize(vi, function, &count);
        return {status, status < 0 ? 0 : count, status < 0 ? descriptionOf(errorText(vi)) : ""};
    }
    Answer fetched(ViInt32 function) {
        std::vector<ViReal64> values(kBuffer);
        vu3710API_WaveformInfo info{};
        const ViStatus status =
            vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, kBuffer, values.data(), &info);
        return {status, status < 0 ? 0 : info.sampleCount,
                status < 0 ? descriptionOf(errorText(vi)) : ""};
    }
    // The size asked first, then the measurement fetched: equal counts, or
    // the same refusal with the same description.
    void expectSizeOfFetch(ViInt32 function) {
        const Answer asked = size(function);
        const Answer got = fetched(function);
        EXPECT_EQ(asked.status, got.status) << "size: " << asked.text << "\nfetch: " << got.text;
        EXPECT_EQ(asked.count, got.count);
        EXPECT_EQ(asked.text, got.text);
    }
    void setSession(ViAttr attribute, ViInt32 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", attribute, value), 0) << errorText(vi);
    }
    void setSession64(ViAttr attribute, ViInt64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", attribute, value), 0) << errorText(vi);
    }
};

// Every selector with offsets and counts inside, across and outside the
// record (1000 samples, reference position 50 %).
TEST_P(MeasurementSize, IsTheCountTheFetchWindowDelivers) {
    const ViInt32 selectors[] = {
        VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, VUSCOPE_VAL_FETCH_RELATIVE_TO_START,
        VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW,
        VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER};
    const ViInt64 offsets[] = {-1001, -501, -500, -1, 0, 10, 499, 500, 990, 999, 1000, 1001};
    const ViInt64 counts[] = {-1, 300, 1000};
    for (const ViInt32 selector : selectors) {
        for (const ViInt64 offset : offsets) {
            for (const ViInt64 count : counts) {
                SCOPED_TRACE("relative to " + std::to_string(selector) + ", offset " +
                             std::to_string(offset) + ", " + std::to_string(count) + " samples");
                ASSERT_NO_FATAL_FAILURE(setSession(VUSCOPE_ATTR_FETCH_RELATIVE_TO, selector));
                ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_OFFSET, offset));
                ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, count));
                expectSizeOfFetch(VUSCOPE_VAL_NO_MEASUREMENT);
                expectSizeOfFetch(VUSCOPE_VAL_DERIVATIVE);
            }
        }
    }
    setSession(VUSCOPE_ATTR_FETCH_RELATIVE_TO, VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER);
    setSession64(VUSCOPE_ATTR_FETCH_OFFSET, 0);
    setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1);
}

// FetchWaveformFromOffset leaves its offset in VUSCOPE_ATTR_FETCH_OFFSET: the
// next size counts from it.
TEST_P(MeasurementSize, CountsFromTheOffsetAFetchLeft) {
    std::vector<ViReal64> waveform(kSamples);
    ViInt32 actual = 0;
    ViReal64 initialX = 0.0;
    ViReal64 increment = 0.0;
    ASSERT_EQ(vuDavuv3710_FetchWaveformFromOffset(vi, "0", 500, kSamples, waveform.data(), &actual,
                                                  &initialX, &increment),
              0)
        << errorText(vi);
    EXPECT_EQ(actual, 500);
    const Answer asked = size(VUSCOPE_VAL_NO_MEASUREMENT);
    EXPECT_EQ(asked.status, 0) << asked.text;
    EXPECT_EQ(asked.count, 500);
    expectSizeOfFetch(VUSCOPE_VAL_DERIVATIVE);
    ASSERT_EQ(vuDavuv3710_FetchWaveformFromOffset(vi, "0", 999, kSamples, waveform.data(), &actual,
                                                  &initialX, &increment),
              0)
        << errorText(vi);
    expectSizeOfFetch(VUSCOPE_VAL_AMPLITUDE_SPECTRUM);
    expectSizeOfFetch(VUSCOPE_VAL_DERIVATIVE);
    setSession64(VUSCOPE_ATTR_FETCH_OFFSET, 0);
}

// The filters' frequencies against the spacing of the record they receive:
// the sample rate (250 MS/s), a spectrum's bin width, the impulse's 1.
TEST_P(MeasurementSize, RefusesAFilterFrequencyAsTheFetch) {
    struct Case {
        std::vector<ViInt32> steps;
        ViInt32 function;
        ViReal64 cutoff;
    };
    const ViInt32 filters[] = {VUSCOPE_VAL_BUTTERWORTH_FILTER, VUSCOPE_VAL_CHEBYSHEV_FILTER,
                               VUSCOPE_VAL_BESSEL_FILTER, VUSCOPE_VAL_FIR_WINDOWED_FILTER};
    std::vector<Case> cases;
    for (const ViInt32 filter : filters) {
        cases.push_back({{}, filter, 2e8});
        cases.push_back({{}, filter, 1.25e8});
        cases.push_back({{}, filter, 1e6});
        cases.push_back({{filter}, VUSCOPE_VAL_NO_MEASUREMENT, 2e8});
        cases.push_back({{VUSCOPE_VAL_AMPLITUDE_SPECTRUM}, filter, 5e5});
        cases.push_back({{VUSCOPE_VAL_AMPLITUDE_SPECTRUM_DB}, filter, 5e5});
        cases.push_back({{VUSCOPE_VAL_PHASE_SPECTRUM}, filter, 5e5});
        cases.push_back({{VUSCOPE_VAL_VOLTAGE_HISTOGRAM}, filter, 5e5});
        cases.push_back({{VUSCOPE_VAL_AMPLITUDE_SPECTRUM, filter}, VUSCOPE_VAL_NO_MEASUREMENT, 5e5});
        cases.push_back({{VUSCOPE_VAL_IMPULSE}, filter, 5e5});
        cases.push_back({{VUSCOPE_VAL_IMPULSE}, filter, 0.25});
        cases.push_back({{VUSCOPE_VAL_DERIVATIVE}, filter, 5e5});
    }
    for (const Case& c : cases) {
        std::string name = "function " + std::to_string(c.function) + " at " +
                           std::to_string(c.cutoff) + " Hz after";
        for (const ViInt32 step : c.steps) name += " " + std::to_string(step);
        SCOPED_TRACE(name);
        // Both channels alike: a size refused on channel 0 is asked of channel 1.
        for (const char* channel : {"0", "1"}) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel,
                                                       VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, c.cutoff),
                      0)
                << errorText(vi);
        }
        for (const ViInt32 step : c.steps)
            ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0,1", step), 0) << errorText(vi);
        expectSizeOfFetch(c.function);
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
        ASSERT_EQ(
            vuDavuv3710_ClearWaveformMeasurementStats(vi, "0,1", VUSCOPE_VAL_ALL_MEASUREMENTS), 0);
    }
    for (const char* channel : {"0", "1"})
        EXPECT_EQ(vuDavuv3710_ResetAttribute(vi, channel, VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ), 0)
            << errorText(vi);
}

// Records of one to three samples: a measurement that would leave no value
// (the integral and the derivative of two samples, which take a neighbour on
// each side; an IIR filter whose transient, 20 % by default, takes the one
// sample) is refused by the size question and the measurement alike, never
// answered with 0 values. The running average among them: each narrower
// window is a new input of the same record, which replaces what it gave.
TEST_P(MeasurementSize, RefusesARecordThatLeavesNoValueAsTheFetch) {
    std::map<std::pair<ViInt32, ViInt64>, ViStatus> measured;
    for (const ViInt64 n : {3, 2, 1}) {
        setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, n);
        for (ViInt32 function = VUSCOPE_VAL_NO_MEASUREMENT; function <= VUSCOPE_VAL_IMPULSE;
             ++function) {
            SCOPED_TRACE("function " + std::to_string(function) + " of " + std::to_string(n) +
                         " samples");
            const Answer asked = size(function);
            const Answer got = fetched(function);
            EXPECT_EQ(asked.status, got.status) << "size: " << asked.text << "\nfetch: " << got.text;
            EXPECT_EQ(asked.text, got.text);
            EXPECT_EQ(asked.count, got.count);
            if (got.status >= 0) {
                EXPECT_GT(got.count, 0);
            }
            measured[{function, n}] = got.status;
        }
    }
    const std::pair<ViInt32, ViInt64> refused[] = {
        {VUSCOPE_VAL_ARRAY_INTEGRAL, 2},     {VUSCOPE_VAL_DERIVATIVE, 2},
        {VUSCOPE_VAL_BUTTERWORTH_FILTER, 1}, {VUSCOPE_VAL_CHEBYSHEV_FILTER, 1},
        {VUSCOPE_VAL_BESSEL_FILTER, 1}};
    for (const auto& row : refused)
        EXPECT_EQ(measured[row], kMeasurementFailed)
            << "function " << row.first << " of " << row.second << " samples";
    EXPECT_EQ(measured[std::make_pair(VUSCOPE_VAL_DERIVATIVE, ViInt64{3})], 0);
    setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1);
}

// The running average's size is the length of what the request will
// deliver: the least of what came before the acquisition, of the records
// before the record's place and of the record at the window asked. A wider
// window of the record it holds replaces that record; a clear keeps the
// current record alone; the next acquisition's record is averaged with all
// that came before.
TEST_P(MeasurementSize, OfTheRunningAverageIsWhatItsRequestDelivers) {
    struct Step {
        const char* name;
        ViInt64 samples;
        bool clear;
        bool acquire;
    };
    const Step steps[] = {
        {"one sample", 1, false, false},
        {"a wider window of the same record", 2, false, false},
        {"wider again", 5, false, false},
        {"narrower", 3, false, false},
        {"after a clear, one sample", 1, true, false},
        {"after a clear, wider", 4, false, false},
        {"the next acquisition, wider still", 6, false, true},
        {"the next acquisition's record, wider", 8, false, false},
        {"the whole record after a clear", -1, true, false},
        {"the next acquisition, the whole record", -1, false, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.acquire) {
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        }
        if (step.clear) {
            ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", VUSCOPE_VAL_ARRAY_AVERAGE), 0)
                << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, step.samples));
        const Answer asked = size(VUSCOPE_VAL_ARRAY_AVERAGE);
        const Answer got = fetched(VUSCOPE_VAL_ARRAY_AVERAGE);
        EXPECT_EQ(asked.status, 0) << asked.text;
        EXPECT_EQ(got.status, 0) << got.text;
        EXPECT_EQ(asked.count, got.count);
    }
    setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1);
}

// A size asked after a configuration call that discarded the measured
// acquisition (channel 0's range 10 V to 5 V, with the record length or the
// window changed) and a new acquisition is the count the request then
// delivers: of a two-channel measurement, of a channel with a two-channel
// step, and of the other channel's step asked without a buffer.
TEST_P(MeasurementSize, AfterASettingChangedIsWhatTheNewAcquisitionDelivers) {
    struct Change {
        const char* name;
        ViInt32 lengthBefore, lengthAfter;
        ViInt64 windowBefore, windowAfter;
        ViInt32 delivered;
    };
    const Change changes[] = {
        {"length 500 to 1000", 500, 1000, -1, -1, 1000},
        {"window 500 to the record", 1000, 1000, 500, -1, 1000},
        {"length 1000 to 600", 1000, 600, -1, -1, 600},
    };
    struct Form {
        const char* name;
        const char* stepOn;  // the channel given a two-channel step, or none
        const char* channel;
        ViInt32 function;
        bool actualSize;  // ActualMeasWfmSize, else a request without a buffer
    };
    const Form forms[] = {
        {"two-channel measurement", nullptr, "0", VUSCOPE_VAL_MULTIPLY_CHANNELS, true},
        {"two-channel step", "0", "0", VUSCOPE_VAL_NO_MEASUREMENT, true},
        {"the other channel's step", "1", "1", VUSCOPE_VAL_NO_MEASUREMENT, false},
    };
    const auto acquire = [&](ViReal64 range, ViInt32 length) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", range, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, length, 50.0, 1, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    };
    const auto request = [&](const Form& form) {
        std::vector<ViReal64> values(kBuffer);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, form.channel, 5.0, form.function, kBuffer,
                                                    values.data(), &info),
                  0)
            << errorText(vi);
        return info.sampleCount;
    };
    for (const Change& change : changes) {
        for (const Form& form : forms) {
            SCOPED_TRACE(std::string(change.name) + ", " + form.name);
            if (form.stepOn != nullptr) {
                ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, form.stepOn,
                                                            VUSCOPE_VAL_MULTIPLY_CHANNELS),
                          0)
                    << errorText(vi);
            }
            ASSERT_NO_FATAL_FAILURE(acquire(10.0, change.lengthBefore));
            ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, change.windowBefore));
            request(form);
            ASSERT_NO_FATAL_FAILURE(acquire(5.0, change.lengthAfter));
            ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, change.windowAfter));
            ViInt32 size = -1;
            if (form.actualSize) {
                EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, form.function, &size), 0) << errorText(vi);
            } else {
                vu3710API_WaveformInfo info{};
                EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, form.channel, 0.0, form.function, 0,
                                                            VI_NULL, &info),
                          0)
                    << errorText(vi);
                size = info.sampleCount;
            }
            const ViInt32 delivered = request(form);
            EXPECT_EQ(size, delivered);
            EXPECT_EQ(delivered, change.delivered);
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
        }
    }
    setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1);
}

// The running average over three records, asked after its records were
// averaged at a narrower window: each waveform's size is the length the
// request delivers, which takes the records before it again at the wider
// window first (one channel, and both: four waveforms of the narrow length
// of the other channel's records before it).
TEST_P(MeasurementSize, OfTheRunningAverageOverRecordsIsWhatTheRequestDelivers) {
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 3, VI_TRUE), 0)
        << errorText(vi);
    struct Row {
        ViInt64 narrow;
        const char* channels;
    };
    for (const Row row : {Row{500, "0"}, Row{999, "0"}, Row{500, "0,1"}, Row{999, "0,1"}}) {
        SCOPED_TRACE(std::to_string(row.narrow) + " samples, channels " + row.channels);
        const size_t waveforms = row.channels[1] == ',' ? 6 : 3;
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 3));
        std::vector<ViReal64> values(waveforms * kSamples);
        std::vector<vu3710API_WaveformInfo> info(waveforms);
        const auto request = [&](ViInt32 size) {
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, row.channels, 5.0,
                                                        VUSCOPE_VAL_ARRAY_AVERAGE, size,
                                                        size == 0 ? VI_NULL : values.data(),
                                                        info.data()),
                      0)
                << errorText(vi);
            std::vector<ViInt32> counts;
            for (const auto& waveform : info) counts.push_back(waveform.sampleCount);
            return counts;
        };
        ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, row.narrow));
        request(kSamples);
        ASSERT_NO_FATAL_FAILURE(setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1));
        const std::vector<ViInt32> sizes = request(0);
        const std::vector<ViInt32> delivered = request(kSamples);
        EXPECT_EQ(sizes, delivered);
        // Each record replaces what it gave before the average is read after it.
        EXPECT_EQ(delivered, std::vector<ViInt32>(waveforms, kSamples));
        ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0,1", VUSCOPE_VAL_ALL_MEASUREMENTS), 0)
            << errorText(vi);
    }
    setSession64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1);
    setSession64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1);
}

INSTANTIATE_TEST_SUITE_P(Devices, MeasurementSize,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace measurementsize
