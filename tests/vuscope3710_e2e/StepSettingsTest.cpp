// Processing steps through the driver. On a simulated session: a step runs with
// the channel's measurement settings of the time it was added, so that a
// step added while its own setting was invalid fails every measurement that
// runs it with 0xBFFA2002 and the text naming that setting and the step,
// even after the setting was made valid again, and the session measures
// again once the steps are cleared. On both devices: what a step leaves, what
// it checks, the measurement sizes and the texts of failures (below).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace stepsettings {
namespace {

constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);

// A step and the setting it is added with: bad is written, the step added,
// and the setting's value of before written back.
struct StepCase {
    const char* name;
    ViInt32 step;
    ViAttr setting;
    bool real;
    ViReal64 bad;
    const char* text;
};

void PrintTo(const StepCase& c, std::ostream* out) { *out << c.name; }

const StepCase kCases[] = {
    {"HistogramOfZeroBins", VUSCOPE_VAL_LAST_ACQ_HISTOGRAM,
     VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, false, 0, "A histogram size is zero."},
    {"InterpolationOfFactorZero", VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION,
     VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, true, 0.0,
     "The interpolation sampling factor must be positive."},
    {"InterpolationOfOrderZero", VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION,
     VUSCOPE_ATTR_MEAS_POLYNOMIAL_INTERPOLATION_ORDER, false, 0,
     "The interpolation order is zero."},
};

class StepAddedWithItsSettingInvalid : public testing::TestWithParam<StepCase> {
  protected:
    void SetUp() override {
        ASSERT_NE(vi, VI_NULL);
        const StepCase& c = GetParam();
        ViInt32 integer = 0;
        ASSERT_EQ(c.real ? vuDavuv3710_GetAttributeViReal64(vi, "0", c.setting, &good)
                         : vuDavuv3710_GetAttributeViInt32(vi, "0", c.setting, &integer),
                  0)
            << errorText(vi);
        if (!c.real) good = integer;
    }

    ViStatus write(ViReal64 value) {
        const StepCase& c = GetParam();
        return c.real ? vuDavuv3710_SetAttributeViReal64(vi, "0", c.setting, value)
                      : vuDavuv3710_SetAttributeViInt32(vi, "0", c.setting,
                                                        static_cast<ViInt32>(value));
    }

    TestDeviceSession session{kSimulatedDevice};
    const ViSession vi = session.vi;
    ViReal64 good = 0.0;
};

TEST_P(StepAddedWithItsSettingInvalid, FailsTheMeasurementNamingTheSetting) {
    const StepCase& c = GetParam();
    ViReal64 before = 0.0;
    ASSERT_EQ(vuDavuv3710_ReadMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &before), 0)
        << errorText(vi);

    // The step once with the setting valid, then once with it invalid: the
    // second one fails, and the text says so.
    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", c.step), 0) << errorText(vi);
    ASSERT_EQ(write(c.bad), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", c.step), 0) << errorText(vi);
    ASSERT_EQ(write(good), 0) << errorText(vi);
    const std::string failedStep =
        "\nFailed processing step 2 of the channel (counted in the order the steps were added): a "
        "step runs with the measurement settings that were in place when it was added, whatever "
        "they are now (to use other settings, clear the processing steps and add them again).";

    ViReal64 value = -1.0;
    EXPECT_EQ(vuDavuv3710_ReadMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
              kMeasurementFailed);
    EXPECT_THAT(errorText(vi), testing::HasSubstr(std::string(c.text) + failedStep));
    // The same acquisition measured again: the step still refuses it.
    EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
              kMeasurementFailed);
    EXPECT_THAT(errorText(vi), testing::HasSubstr(std::string(c.text) + failedStep));

    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    EXPECT_EQ(vuDavuv3710_ReadMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value), 0)
        << errorText(vi);
}

// The same step added with the setting valid measures.
TEST_P(StepAddedWithItsSettingInvalid, AddedWithTheSettingValidMeasures) {
    const StepCase& c = GetParam();
    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", c.step), 0) << errorText(vi);
    ViReal64 value = 0.0;
    EXPECT_EQ(vuDavuv3710_ReadMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value), 0)
        << errorText(vi);
}

INSTANTIATE_TEST_SUITE_P(Steps, StepAddedWithItsSettingInvalid, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<StepCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace stepsettings

// Processing steps, measurement sizes and measurement texts through the
// driver, on both devices: a step that leaves no sample, a measurement after
// a step with dependencies, steps added while a setting they never read was
// invalid, ActualMeasWfmSize against what the fetch delivers, and the texts
// of failures (which step, of which channel, within GetErrorInfo's length).

namespace measurementsteps {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr ViStatus kMeasurementFailed = static_cast<ViStatus>(0xBFFA2002u);
constexpr ViReal64 kRate = 100e6;
constexpr const char* kOwnStep = "Failed processing step 1 of the channel";

class MeasurementSteps : public OnTestDevice {
  protected:
    void setInt(const char* channel, ViAttr attribute, ViInt32 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, attribute, value), 0) << errorText(vi);
    }
    void setReal(const char* channel, ViAttr attribute, ViReal64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel, attribute, value), 0) << errorText(vi);
    }
    void addStep(const char* channel, ViInt32 step) {
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, channel, step), 0) << errorText(vi);
    }
    // The samples of channel 0's record after its steps.
    std::vector<ViReal64> processedRecord() {
        std::vector<ViReal64> values(1 << 16);
        ViInt32 points = 0;
        ViReal64 initialX = 0, increment = 0;
        EXPECT_EQ(vuDavuv3710_FetchWaveformMeasurementArray(vi, "0", 0, VUSCOPE_VAL_NO_MEASUREMENT,
                                                            static_cast<ViInt32>(values.size()),
                                                            values.data(), &points, &initialX,
                                                            &increment),
                  0)
            << errorText(vi);
        values.resize(static_cast<size_t>(std::max(points, 0)));
        return values;
    }
    // VOLTAGE_MAX of channel 0's acquired record: the status, the value in
    // *value and the error text in *text.
    ViStatus voltageMax(ViReal64* value, std::string* text) {
        const ViStatus status = vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, value);
        *text = status != 0 ? errorText(vi) : std::string();
        return status;
    }
};

// A step that leaves no sample fails the measurement naming that step: the
// interpolation of 1000 samples by 0.0005 leaves none.
TEST_P(MeasurementSteps, AStepThatLeavesNoSampleFailsNamingTheStep) {
    setReal("0", VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, 0.0005);
    addStep("0", VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION);
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, kRate));
    ViReal64 value = 0;
    std::string text;
    EXPECT_EQ(voltageMax(&value, &text), kMeasurementFailed);
    EXPECT_THAT(text, HasSubstr(std::string("The waveform holds no samples to measure.\n") + kOwnStep));
}

// A step is added to every channel of the list or to none: the product
// with the other channel, asked of "0,1", is refused on channel 1 (its
// partner, channel 0, would hold a two-channel step), and channel 0's
// processed record stays the acquired one.
TEST_P(MeasurementSteps, AStepRefusedOnOneChannelOfTheListReachesNone) {
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", 1000, kRate));
    const std::vector<ViReal64> before = processedRecord();
    ASSERT_EQ(before.size(), 1000u);
    EXPECT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0,1", VUSCOPE_VAL_MULTIPLY_CHANNELS),
              kMeasurementFailed);
    EXPECT_EQ(processedRecord(), before);
    // The channel takes a step of its own as before.
    setReal("0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 2.0);
    addStep("0", VUSCOPE_VAL_ARRAY_GAIN);
    const std::vector<ViReal64> gained = processedRecord();
    ASSERT_EQ(gained.size(), before.size());
    EXPECT_NE(gained, before);
}

// After the last-acquisition histogram step, VOLTAGE_MAX is the largest
// count of the bins, not the largest sample of the record before the step.
TEST_P(MeasurementSteps, AMeasurementAfterTheHistogramStepMeasuresTheBins) {
    setInt("0", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 16);
    addStep("0", VUSCOPE_VAL_LAST_ACQ_HISTOGRAM);
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, kRate));
    const std::vector<ViReal64> bins = processedRecord();
    ASSERT_EQ(bins.size(), 16u);
    ViReal64 value = 0;
    std::string text;
    ASSERT_EQ(voltageMax(&value, &text), 0) << text;
    EXPECT_EQ(value, *std::max_element(bins.begin(), bins.end()));
}

// A step checks only the settings it reads: one added while another setting
// was momentarily invalid measures the stepped record; one added while its
// own setting was invalid still fails.
TEST_P(MeasurementSteps, AStepChecksOnlyTheSettingsItReads) {
    struct Case {
        const char* name;
        ViAttr setting;
        ViReal64 bad;
        ViReal64 good;
        bool real;
        ViInt32 step;
        const char* failure;  // nullptr: measures
    };
    const Case cases[] = {
        {"offset while the levels pass out of order", VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, 60, 10, true,
         VUSCOPE_VAL_ARRAY_OFFSET, nullptr},
        {"gain with a histogram of 0 bins", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 0, 256, false,
         VUSCOPE_VAL_ARRAY_GAIN, nullptr},
        {"histogram of 0 bins", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 0, 256, false,
         VUSCOPE_VAL_LAST_ACQ_HISTOGRAM, "A histogram size is zero."},
    };
    setReal("0", VUSCOPE_ATTR_MEAS_ARRAY_OFFSET, 2.5);
    setReal("0", VUSCOPE_ATTR_MEAS_ARRAY_GAIN, 3.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto set = [&](ViReal64 v) {
            if (c.real) {
                setReal("0", c.setting, v);
            } else {
                setInt("0", c.setting, static_cast<ViInt32>(v));
            }
        };
        ASSERT_NO_FATAL_FAILURE(set(c.bad));
        addStep("0", c.step);
        ASSERT_NO_FATAL_FAILURE(set(c.good));
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, kRate));
        for (int fetch = 0; fetch < 2; ++fetch) {
            ViReal64 value = 0;
            std::string text;
            const ViStatus status = voltageMax(&value, &text);
            if (c.failure == nullptr) {
                ASSERT_EQ(status, 0) << text;
                const std::vector<ViReal64> processed = processedRecord();
                ASSERT_FALSE(processed.empty());
                EXPECT_EQ(value, *std::max_element(processed.begin(), processed.end()));
            } else {
                EXPECT_EQ(status, kMeasurementFailed);
                EXPECT_THAT(text, HasSubstr(std::string(c.failure) + "\n" + kOwnStep));
            }
        }
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    }
}

// ActualMeasWfmSize gives the count the following FetchArrayMeasurement
// delivers, whatever the measurement's sample count, or both refuse alike.
TEST_P(MeasurementSteps, ActualMeasWfmSizeIsWhatTheFetchDelivers) {
    constexpr ViInt32 kRecord = 4000;
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kRecord, 250e6));
    for (const ViInt64 samples : {ViInt64{-1}, ViInt64{0}, ViInt64{1}, ViInt64{kRecord},
                                  ViInt64{kRecord + 1}, ViInt64{1} << 31, ViInt64{1} << 32}) {
        SCOPED_TRACE(samples);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, samples), 0)
            << errorText(vi);
        ViInt32 size = -1;
        const ViStatus sized = vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_AMPLITUDE_SPECTRUM, &size);
        const std::string sizeText = sized != 0 ? errorText(vi) : std::string();
        std::vector<ViReal64> values(1 << 16);
        vu3710API_WaveformInfo info{};
        const ViStatus fetched =
            vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_AMPLITUDE_SPECTRUM,
                                              static_cast<ViInt32>(values.size()), values.data(), &info);
        const std::string fetchText = fetched != 0 ? errorText(vi) : std::string();
        EXPECT_EQ(sized, fetched) << sizeText << " / " << fetchText;
        if (sized == 0 && fetched == 0) {
            EXPECT_EQ(size, info.sampleCount);
        } else {
            // Both refuse, for the same reason: no sample (0), or a spectrum
            // of one sample.
            EXPECT_EQ(sized, kMeasurementFailed);
            EXPECT_EQ(sizeText, fetchText);
            EXPECT_THAT(fetchText, HasSubstr(samples == 0 ? "The waveform holds no samples to measure."
                                                          : "The spectrum length is not valid."));
        }
    }
    EXPECT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0);
}

// The texts of failures: a setting refused with no step failing names no
// step; a FIR step's tap count is named; a step of the other channel is
// named as the other channel's; and the step's number lies within the 255
// characters of GetErrorInfo after the longest setting sentence.
TEST_P(MeasurementSteps, FailureTextsNameTheCauseAndTheStep) {
    ViReal64 value = 0;
    std::string text;
    {
        SCOPED_TRACE("after a clear, a setting refused before the steps run");
        setInt("0", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 0);
        addStep("0", VUSCOPE_VAL_LAST_ACQ_HISTOGRAM);
        setInt("0", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 256);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, kRate));
        ASSERT_EQ(voltageMax(&value, &text), kMeasurementFailed);
        EXPECT_THAT(text, HasSubstr(kOwnStep));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
        setInt("0", VUSCOPE_ATTR_MEAS_POLYNOMIAL_INTERPOLATION_ORDER, 0);
        ASSERT_EQ(voltageMax(&value, &text), kMeasurementFailed);
        EXPECT_THAT(text, HasSubstr("The interpolation order is zero."));
        EXPECT_THAT(text, Not(HasSubstr("Failed processing step")));
        setInt("0", VUSCOPE_ATTR_MEAS_POLYNOMIAL_INTERPOLATION_ORDER, 1);
    }
    {
        SCOPED_TRACE("a FIR step of no taps");
        setInt("0", VUSCOPE_ATTR_MEAS_FILTER_TAPS, 0);
        addStep("0", VUSCOPE_VAL_FIR_WINDOWED_FILTER);
        setInt("0", VUSCOPE_ATTR_MEAS_FILTER_TAPS, 25);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, kRate));
        ASSERT_EQ(voltageMax(&value, &text), kMeasurementFailed);
        EXPECT_THAT(text, HasSubstr("The FIR tap count is zero, larger than the record plus one, or even "
                                    "for a high-pass or band-stop filter.\n" +
                                    std::string(kOwnStep)));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    }
    {
        SCOPED_TRACE("the other channel's step");
        setInt("1", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 0);
        addStep("1", VUSCOPE_VAL_LAST_ACQ_HISTOGRAM);
        setInt("1", VUSCOPE_ATTR_MEAS_LAST_ACQ_HISTOGRAM_SIZE, 256);
        addStep("0", VUSCOPE_VAL_DIVIDE_CHANNELS);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0,1", 1000, kRate));
        ASSERT_EQ(voltageMax(&value, &text), kMeasurementFailed);
        EXPECT_THAT(text, HasSubstr("A histogram size is zero.\nFailed processing step 1 of the other channel"));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
    }
    {
        SCOPED_TRACE("the step number within GetErrorInfo's text");
        // The longest setting sentence: an interpolation result beyond its
        // limit (5000 samples x 1000), from the second step.
        addStep("0", VUSCOPE_VAL_ARRAY_GAIN);
        setReal("0", VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, 1000.0);
        addStep("0", VUSCOPE_VAL_POLYNOMIAL_INTERPOLATION);
        setReal("0", VUSCOPE_ATTR_MEAS_INTERPOLATION_SAMPLING_FACTOR, 5.0);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 5000, kRate));
        ASSERT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &value),
                  kMeasurementFailed);
        ViStatus primary = 0, secondary = 0;
        ViChar elaboration[256];
        std::memset(elaboration, 0, sizeof elaboration);
        ASSERT_EQ(vuDavuv3710_GetErrorInfo(vi, &primary, &secondary, elaboration), 0);
        EXPECT_EQ(primary, kMeasurementFailed);
        EXPECT_THAT(std::string(elaboration), HasSubstr("would hold more than 4194304 values"));
        EXPECT_THAT(std::string(elaboration), HasSubstr("Failed processing step 2 "));
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0"), 0) << errorText(vi);
    }
}

INSTANTIATE_TEST_SUITE_P(OnBothDevices, MeasurementSteps,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace measurementsteps
