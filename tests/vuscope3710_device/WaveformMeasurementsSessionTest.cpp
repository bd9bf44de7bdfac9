// Waveform measurements on a session opened on the device library's simulated
// device, measured by the measurement library itself. The simulated channel 1
// is a square wave of +-0.96 times half the device's full-scale amplitude, ten
// periods per record, with noise that only adds to it.
#include <gtest/gtest.h>

#include "SessionTesting.h"
#include "vuDavuvSDI/tSDIBaseImpl.h"
#include "vuscope3710Attributes.h"

namespace vutest {
namespace {

// The simulated device's full-scale amplitude in 32-bit codes; the scaling
// gain is in volts per 16-bit code, 65536 32-bit codes.
constexpr double kFullScaleCodes = 1825361099.95;
constexpr double kCodesPer16BitCode = 65536.0;

class WaveformMeasurementsSession : public SessionLifecycleTest {};

TEST_F(WaveformMeasurementsSession, LevelsOfTheSimulatedSquareWave) {
    withSimulatedSession([](ViSession vi, vuscopecommon::cvuDavuvBasicImpl& object) {
        auto* driver = dynamic_cast<vuscopesdi::tSDIBaseImpl*>(&object);
        ASSERT_NE(driver, nullptr);
        ASSERT_GE(driver->configureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0);
        ASSERT_GE(driver->configureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 1, VI_TRUE), 0);
        ASSERT_EQ(Ivi_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, 0, 1000), 0);
        ViReal64 coefficients[4] = {};  // offset, gain
        ViInt32 sets = 0;
        ASSERT_EQ(driver->getScalingCoefficients(vi, "1", 1, coefficients, &sets), 0);
        const double level = 0.96 * (kFullScaleCodes / 2.0) * coefficients[1] / kCodesPer16BitCode;
        ASSERT_EQ(driver->initiateAcquisition(vi), 0) << elaboration(vi);

        const auto measure = [&](ViInt32 id) {
            ViReal64 value = 0.0;
            EXPECT_EQ(driver->fetchMeasurement(vi, "1", 5.0, id, &value), 0) << elaboration(vi);
            return value;
        };
        const double minimum = measure(7);
        const double maximum = measure(6);
        EXPECT_NEAR(minimum, -level, 0.01 * level);
        EXPECT_GE(maximum, level);
        EXPECT_LT(maximum, 1.2 * level);
        EXPECT_DOUBLE_EQ(measure(5), maximum - minimum) << "one set of samples";
        EXPECT_NEAR(measure(10), 0.0, 0.1 * level) << "ten whole periods";

        ViInt32 size = 0;
        ASSERT_EQ(driver->actualMeasWfmSize(vi, 4000, &size), 0) << elaboration(vi);
        EXPECT_EQ(size, 1000);
    });
}

}  // namespace
}  // namespace vutest
