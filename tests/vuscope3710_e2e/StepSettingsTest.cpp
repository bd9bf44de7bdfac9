// Processing steps through the driver on a simulated session: a step runs with
// the channel's measurement settings of the time it was added, so that a
// step added while its own setting was invalid fails every measurement that
// runs it with 0xBFFA2002 and the text naming that setting and the step,
// even after the setting was made valid again, and the session measures
// again once the steps are cleared.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
        "\nThe failure came from a waveform processing step of the channel: a step runs with the "
        "measurement settings that were in place when it was added, whatever they are now (to "
        "use other settings, clear the processing steps and add them again). Failed step, "
        "counted in the order the steps were added: 2";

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
