// Running processing steps through the driver, on both devices: a size
// question (ActualMeasWfmSize, or FetchArrayMeasurement without a buffer)
// changes nothing a later request reads, a request of the running average on
// a channel whose steps hold it adds no waveform, the average's size after
// the window shrank is what the request delivers, and a size question
// refuses what the fetch then refuses for reasons of the record length and
// the settings; a request of no sample is refused, also after the steps
// that processed the held record were cleared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace runningsteps {
namespace {

constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);
constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 100e6;

// How a size question comes before each fetch.
enum class SizeQuestion { None, ActualMeasWfmSize, FetchWithoutBuffer, OnceBeforeTheFirst };

class RunningSteps : public OnTestDevice {
  protected:
    // Channel 0 at vertical offset, one record of kSamples, initiated and finished.
    void acquire(ViReal64 offset) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, offset,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 1, VI_TRUE), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    }
    void addStep(ViInt32 step) {
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", step), 0) << errorText(vi);
    }
    void askSize(SizeQuestion question, ViInt32 expected) {
        if (question == SizeQuestion::ActualMeasWfmSize ||
            question == SizeQuestion::OnceBeforeTheFirst) {
            ViInt32 size = -1;
            ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size), 0)
                << errorText(vi);
            EXPECT_EQ(size, expected);
        } else if (question == SizeQuestion::FetchWithoutBuffer) {
            vu3710API_WaveformInfo info{};
            ASSERT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_NO_MEASUREMENT, 0,
                                                        nullptr, &info),
                      0)
                << errorText(vi);
            EXPECT_EQ(info.sampleCount, expected);
        }
    }
    // The acquired record of channel 0, as fetched.
    std::vector<ViReal64> rawRecord() {
        std::vector<ViReal64> v(kSamples);
        ViInt32 actual = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        EXPECT_EQ(
            vuDavuv3710_FetchWaveform(vi, "0", kSamples, v.data(), &actual, &initialX, &increment),
            0)
            << errorText(vi);
        v.resize(static_cast<size_t>(std::max<ViInt32>(actual, 0)));
        return v;
    }
    // The array measurement function of channel 0.
    std::vector<ViReal64> arrayOf(ViInt32 function) {
        std::vector<ViReal64> v(4 * kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(
                      vi, "0", 5.0, function, static_cast<ViInt32>(v.size()), v.data(), &info),
                  0)
            << errorText(vi);
        v.resize(static_cast<size_t>(std::max<ViInt32>(info.sampleCount, 0)));
        return v;
    }
    // Counts the values of the processed record that are not the average
    // of the records acquired. The board model delivers a record as often as
    // it is fetched: each value within 1e-12 of the record's scale. The
    // simulated device draws new noise at each fetch: the record's mean
    // within 0.03 V (the noise's mean over 1000 samples varies by less than
    // 0.01 V; a waveform averaged twice moves it by 0.08 V or more here).
    long notTheAverage(const std::vector<ViReal64>& processed,
                       const std::vector<double>& average) const {
        EXPECT_EQ(processed.size(), average.size());
        const size_t n = std::min(processed.size(), average.size());
        long bad = 0;
        for (size_t i = 0; i < n; ++i) bad += std::isnan(processed[i]);
        if (GetParam().real) {
            double scale = 0.0;
            for (double e : average) scale = std::max(scale, std::fabs(e));
            for (size_t i = 0; i < n; ++i)
                bad += !(std::fabs(processed[i] - average[i]) <= 1e-12 * (scale + 1.0));
        } else {
            const double got = std::accumulate(processed.begin(), processed.begin() + n, 0.0) / n;
            const double expected = std::accumulate(average.begin(), average.begin() + n, 0.0) / n;
            bad += !(std::fabs(got - expected) <= 0.03);
        }
        return bad;
    }
};

// A request of no sample (FETCH_MEAS_NUM_SAMPLES 0) measures nothing, in
// every form: also where the steps that processed the record the library
// holds were cleared (which runs the steps again over that record), it is
// refused (0xBFFA2002) with its outputs as they were.
TEST_P(RunningSteps, ARequestOfNoSampleIsRefusedAfterTheStepsAreCleared) {
    ASSERT_NO_FATAL_FAILURE(acquire(0.5));
    for (const bool cleared : {false, true}) {
        for (const int form : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message()
                         << (cleared ? "steps cleared" : "steps kept") << ", form " << form);
            ASSERT_NO_FATAL_FAILURE(addStep(VUSCOPE_VAL_ARRAY_GAIN));
            EXPECT_EQ(arrayOf(VUSCOPE_VAL_NO_MEASUREMENT).size(), static_cast<size_t>(kSamples));
            if (cleared) {
                ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
            }
            ASSERT_EQ(
                vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0), 0)
                << errorText(vi);
            constexpr ViReal64 kUnwritten = -1234.5;
            ViReal64 value = kUnwritten, mean = kUnwritten, stdev = kUnwritten, min = kUnwritten,
                     max = kUnwritten;
            ViInt32 count = -1;
            std::vector<ViReal64> values(kSamples, kUnwritten);
            vu3710API_WaveformInfo info{};
            ViStatus status = 0;
            if (form == 0) {
                status =
                    vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value);
            } else if (form == 1) {
                status =
                    vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value,
                                                      &mean, &stdev, &min, &max, &count);
            } else {
                status = vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                           kSamples, values.data(), &info);
            }
            EXPECT_EQ(status, kMeasurementFailed) << errorText(vi);
            EXPECT_EQ(value, kUnwritten);
            EXPECT_EQ(max, kUnwritten);
            EXPECT_EQ(info.sampleCount, 0);
            EXPECT_THAT(values, testing::Each(kUnwritten));
            ASSERT_EQ(
                vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0)
                << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        }
    }
}

// An ARRAY_AVERAGE step, four acquisitions at offsets 0 to 1.5 V, with or
// without a size question before each fetch (or once before the first): the
// processed record is the running average of the records acquired, never a
// NaN, and VOLTAGE_MAX measures it.
TEST_P(RunningSteps, ASizeQuestionLeavesTheRunningAverage) {
    const SizeQuestion questions[] = {SizeQuestion::None, SizeQuestion::ActualMeasWfmSize,
                                      SizeQuestion::FetchWithoutBuffer,
                                      SizeQuestion::OnceBeforeTheFirst};
    // The record the step took last: a clear restarts the average with it.
    std::vector<double> current;
    for (const SizeQuestion question : questions) {
        SCOPED_TRACE(static_cast<int>(question));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", VUSCOPE_VAL_ALL_MEASUREMENTS),
                  0)
            << errorText(vi);
        addStep(VUSCOPE_VAL_ARRAY_AVERAGE);
        if (question == SizeQuestion::OnceBeforeTheFirst) {
            ASSERT_NO_FATAL_FAILURE(askSize(question, kSamples));
        }
        std::vector<double> sum = current.empty() ? std::vector<double>(kSamples, 0.0) : current;
        const int held = current.empty() ? 0 : 1;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            ASSERT_NO_FATAL_FAILURE(acquire(0.5 * k));
            if (question != SizeQuestion::OnceBeforeTheFirst) {
                ASSERT_NO_FATAL_FAILURE(askSize(question, kSamples));
            }
            const std::vector<ViReal64> processed = arrayOf(VUSCOPE_VAL_NO_MEASUREMENT);
            const std::vector<ViReal64> raw = rawRecord();
            ASSERT_EQ(raw.size(), sum.size());
            std::vector<double> average(kSamples);
            for (size_t i = 0; i < sum.size(); ++i) {
                sum[i] += raw[i];
                average[i] = sum[i] / (held + k + 1);
            }
            current = raw;
            EXPECT_EQ(notTheAverage(processed, average), 0);
            ViReal64 max = 0.0;
            EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &max), 0)
                << errorText(vi);
            EXPECT_EQ(max, *std::max_element(processed.begin(), processed.end()));
        }
    }
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
}

// A TIME_HISTOGRAM step then a VOLTAGE_HISTOGRAM step whose bins take every
// count of the time bins: each acquisition adds 256 hits (one per time bin),
// a size question before the fetch none.
TEST_P(RunningSteps, ASizeQuestionAddsNoHistogramHits) {
    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0",
                                               VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_LOW_VOLTS, -0.5),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(
                  vi, "0", VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_HIGH_VOLTS, 10.0 * kSamples),
              0)
        << errorText(vi);
    addStep(VUSCOPE_VAL_TIME_HISTOGRAM);
    addStep(VUSCOPE_VAL_VOLTAGE_HISTOGRAM);
    for (int k = 1; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NO_FATAL_FAILURE(acquire(0.0));
        ViInt32 size = -1;
        ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size), 0)
            << errorText(vi);
        const std::vector<ViReal64> bins = arrayOf(VUSCOPE_VAL_NO_MEASUREMENT);
        EXPECT_EQ(static_cast<ViInt32>(bins.size()), size);
        EXPECT_EQ(std::accumulate(bins.begin(), bins.end(), 0.0), 256.0 * k);
    }
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
}

// An ARRAY_AVERAGE step, each acquisition fetched as the processed record,
// then as ARRAY_AVERAGE, then as the processed record again: the request of
// the average gives the step's running average and adds nothing. After a
// clear of its statistics the average restarts with the current record.
TEST_P(RunningSteps, ARequestOfTheAverageStepAddsNoWaveform) {
    addStep(VUSCOPE_VAL_ARRAY_AVERAGE);
    std::vector<double> sum(kSamples, 0.0);
    std::vector<double> last;
    int taken = 0;
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        if (k == 3) {
            // The average restarts with the current record alone.
            ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", VUSCOPE_VAL_ARRAY_AVERAGE),
                      0)
                << errorText(vi);
            sum = last;
            taken = 1;
        }
        ASSERT_NO_FATAL_FAILURE(acquire(0.5 * k));
        const std::vector<ViReal64> raw = rawRecord();
        last.assign(raw.begin(), raw.end());
        ASSERT_EQ(raw.size(), sum.size());
        ++taken;
        std::vector<double> average(kSamples);
        for (size_t i = 0; i < sum.size(); ++i) {
            sum[i] += raw[i];
            average[i] = sum[i] / taken;
        }
        const std::vector<ViReal64> processed = arrayOf(VUSCOPE_VAL_NO_MEASUREMENT);
        EXPECT_EQ(notTheAverage(processed, average), 0);
        EXPECT_EQ(arrayOf(VUSCOPE_VAL_ARRAY_AVERAGE), processed);
        EXPECT_EQ(arrayOf(VUSCOPE_VAL_NO_MEASUREMENT), processed);
    }
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
}

// The average over a record of 1000 samples, then the next acquisition
// measured in a shorter window (500, 10): the size question gives what the
// request then delivers, the length of the shortest record averaged, for the
// average measured and for a measurement behind an average step alike.
TEST_P(RunningSteps, TheAveragesSizeAfterTheWindowShrankIsWhatItDelivers) {
    struct Case {
        const char* name;
        ViInt32 step;  // VUSCOPE_VAL_NO_MEASUREMENT: none
        ViInt32 function;
    };
    const Case cases[] = {
        {"average", VUSCOPE_VAL_NO_MEASUREMENT, VUSCOPE_VAL_ARRAY_AVERAGE},
        {"average step", VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_NO_MEASUREMENT},
        {"average step, then its request", VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_ARRAY_AVERAGE},
    };
    for (const Case& c : cases) {
        for (const ViInt64 window : {ViInt64{500}, ViInt64{10}}) {
            SCOPED_TRACE(std::string(c.name) + ", window " + std::to_string(window));
            if (c.step != VUSCOPE_VAL_NO_MEASUREMENT) addStep(c.step);
            ASSERT_NO_FATAL_FAILURE(acquire(0.0));
            // A record not taken yet: the clear leaves the average empty.
            ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, "0", VUSCOPE_VAL_ALL_MEASUREMENTS),
                      0)
                << errorText(vi);
            EXPECT_EQ(arrayOf(c.function).size(), static_cast<size_t>(kSamples));
            ASSERT_NO_FATAL_FAILURE(acquire(0.5));
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, window),
                      0)
                << errorText(vi);
            ViInt32 size = -1;
            ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, c.function, &size), 0) << errorText(vi);
            const std::vector<ViReal64> delivered = arrayOf(c.function);
            EXPECT_EQ(size, static_cast<ViInt32>(delivered.size()));
            EXPECT_EQ(delivered.size(), static_cast<size_t>(window));
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0)
                << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        }
    }
}

// With one sample measured, the size question refuses what the fetch
// refuses, with the same text: a histogram of one sample, an interpolation
// whose order leaves no range, and a step that leaves no sample (naming it).
// And it answers for the window asked, not for one an earlier question asked.
TEST_P(RunningSteps, ASizeQuestionRefusesWhatTheFetchRefuses) {
    struct Case {
        const char* name;
        ViInt32 step;  // VUSCOPE_VAL_NO_MEASUREMENT: none
        ViInt32 function;
        const char* text;
    };
    const Case cases[] = {
        {"histogram", VUSCOPE_VAL_NO_MEASUREMENT, VUSCOPE_VAL_LAST_ACQ_HISTOGRAM, nullptr},
        {"interpolation", VUSCOPE_VAL_NO_MEASUREMENT, VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION,
         nullptr},
        {"histogram step", VUSCOPE_VAL_LAST_ACQ_HISTOGRAM, VUSCOPE_VAL_NO_MEASUREMENT,
         "Failed processing step 1 of the channel"},
        {"derivative step", VUSCOPE_VAL_DERIVATIVE, VUSCOPE_VAL_ARRAY_AVERAGE,
         "Failed processing step 1 of the channel"},
    };
    ASSERT_NO_FATAL_FAILURE(acquire(0.0));
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 1), 0)
        << errorText(vi);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.step != VUSCOPE_VAL_NO_MEASUREMENT) {
            ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0,1", c.step), 0) << errorText(vi);
        }
        ViInt32 size = -1;
        const ViStatus sized = vuDavuv3710_ActualMeasWfmSize(vi, c.function, &size);
        const std::string sizeText = errorText(vi);
        std::vector<ViReal64> values(16);
        // What an earlier measurement left in the record: the refusal
        // reports no sample and no timing.
        vu3710API_WaveformInfo info{};
        info.sampleCount = 300;
        info.relativeStartTime = -4.98e-4;
        info.sampleInterval = 3.9e-6;
        const ViStatus fetched =
            vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, c.function, 16, values.data(), &info);
        const std::string fetchText = errorText(vi);
        EXPECT_EQ(sized, kMeasurementFailed) << size;
        EXPECT_EQ(fetched, kMeasurementFailed);
        EXPECT_EQ(info.sampleCount, 0);
        EXPECT_EQ(info.relativeStartTime, 0.0);
        EXPECT_EQ(info.sampleInterval, 0.0);
        EXPECT_EQ(sizeText, fetchText);
        if (c.text != nullptr) {
            EXPECT_THAT(sizeText, testing::HasSubstr(c.text));
        }
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
    }
    EXPECT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0);

    // The size answers for the window asked: a window A measured, the size
    // asked at another window B, then at A again gives A's size, the count
    // the measurement at A delivers.
    struct Setting {
        ViAttr attribute;  // 0: none
        ViInt64 atA;
        ViInt64 atB;
    };
    struct Window {
        const char* name;
        Setting settings[2];
    };
    constexpr ViInt64 kPretrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
    const Window others[] = {
        {"sample count", {{VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1, 500}, {}}},
        {"offset", {{VUSCOPE_ATTR_FETCH_OFFSET, 0, 600}, {}}},
        {"trigger",
         {{VUSCOPE_ATTR_FETCH_RELATIVE_TO, kPretrigger, VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER}, {}}},
        {"record",
         {{VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0, 1}, {VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1, 250}}},
    };
    const auto set = [&](const Window& w, bool atB) {
        for (const Setting& setting : w.settings) {
            if (setting.attribute == 0) continue;
            const ViInt64 value = atB ? setting.atB : setting.atA;
            const ViStatus status =
                setting.attribute == VUSCOPE_ATTR_FETCH_RELATIVE_TO
                    ? vuDavuv3710_SetAttributeViInt32(vi, "", setting.attribute,
                                                      static_cast<ViInt32>(value))
                    : vuDavuv3710_SetAttributeViInt64(vi, "", setting.attribute, value);
            ASSERT_EQ(status, 0) << errorText(vi);
        }
    };
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 2, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    // One record a request: the measurement gives one waveform.
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1), 0)
        << errorText(vi);
    for (const ViInt32 function :
         {VUSCOPE_VAL_NO_MEASUREMENT, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, VUSCOPE_VAL_DERIVATIVE}) {
        for (const Window& w : others) {
            SCOPED_TRACE(std::to_string(function) + ", another " + w.name);
            std::vector<ViReal64> values(4 * kSamples);
            vu3710API_WaveformInfo info{};
            ASSERT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, 4 * kSamples,
                                                        values.data(), &info),
                      0)
                << errorText(vi);
            const ViInt32 atA = info.sampleCount;
            ASSERT_NO_FATAL_FAILURE(set(w, true));
            ViInt32 size = -1;
            ASSERT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, function, &size), 0) << errorText(vi);
            EXPECT_NE(size, atA) << "the other window gives another size";
            ASSERT_NO_FATAL_FAILURE(set(w, false));
            EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, function, &size), 0) << errorText(vi);
            EXPECT_EQ(size, atA);
            info = vu3710API_WaveformInfo{};
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, 4 * kSamples,
                                                        values.data(), &info),
                      0)
                << errorText(vi);
            EXPECT_EQ(info.sampleCount, atA);
        }
    }
    EXPECT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1), 0);
}

// The other channel's settings as they are now refuse its record (its
// histogram size 0, no step on it) under channel 0's DIVIDE_CHANNELS step:
// the fetch and the size question name that channel's setting, not the
// step's saved settings.
TEST_P(RunningSteps, AStepRefusedByTheOtherChannelsSettingNamesThatSetting) {
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate));
    addStep(VUSCOPE_VAL_DIVIDE_CHANNELS);
    ASSERT_EQ(
        vuDavuv3710_SetAttributeViInt32(vi, "1", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 0), 0)
        << errorText(vi);
    const std::string expected =
        "A histogram size is zero.\nFailed processing step 1 of the channel, a two-channel step: "
        "the "
        "setting above is the other channel's";
    ViReal64 value = 0.0;
    EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
              kMeasurementFailed);
    const std::string fetchText = errorText(vi);
    EXPECT_THAT(fetchText, testing::HasSubstr(expected));
    EXPECT_THAT(fetchText, testing::Not(testing::HasSubstr("add them again")));
    vu3710API_WaveformInfo info{};
    EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 0.0, VUSCOPE_VAL_NO_MEASUREMENT, 0,
                                                nullptr, &info),
              kMeasurementFailed);
    EXPECT_EQ(errorText(vi), fetchText);
    // The setting changed there, the next acquisition measures.
    ASSERT_EQ(
        vuDavuv3710_SetAttributeViInt32(vi, "1", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 256), 0)
        << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", kSamples, kRate));
    EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, RunningSteps,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace runningsteps
