// The time axis of a fetch through the driver library on both devices: the
// first sample of a record lies the pretrigger samples before its trigger, at
// every sample rate, record length and reference position, within one sample
// interval (the simulated device adds a random phase below one interval, the
// board model the trigger's quarter tick between two samples); with a trigger
// delay the acquisition's start time and the waveform's count from different
// instants.
#include <gtest/gtest.h>

#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace {

// Configures, acquires and fetches at each rate, record length and
// reference position, and checks the first sample's time.
void expectFirstSampleTimes(ViSession vi) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    for (const ViReal64 rate : {1e9, 5e8, 1e8}) {
        for (const ViInt32 points : {1000, 2000}) {
            for (const ViReal64 position : {10.0, 50.0, 90.0}) {
                SCOPED_TRACE(testing::Message()
                             << rate << " S/s, " << points << " points, " << position << " %");
                ASSERT_EQ(
                    vuDavuv3710_ConfigureHorizontalTiming(vi, rate, points, position, 1, VI_TRUE),
                    0)
                    << errorText(vi);
                ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
                const double interval = 1.0 / rate;
                const double first = -points * position / 100.0 * interval;
                std::vector<ViReal64> volts(2 * static_cast<size_t>(points));
                std::vector<vu3710API_WaveformInfo> infos(2);
                ASSERT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, points, volts.data(), infos.data()), 0)
                    << errorText(vi);
                for (const vu3710API_WaveformInfo& info : infos) {
                    EXPECT_DOUBLE_EQ(info.sampleInterval, interval);
                    EXPECT_NEAR(info.relativeStartTime, first, interval);
                }
                ViInt32 actual = 0;
                ViReal64 initialX = 0.0, increment = 0.0;
                ASSERT_EQ(vuDavuv3710_FetchWaveform(vi, "1", points, volts.data(), &actual,
                                                    &initialX, &increment),
                          0)
                    << errorText(vi);
                EXPECT_EQ(actual, points);
                EXPECT_DOUBLE_EQ(increment, interval);
                EXPECT_NEAR(initialX, first, interval);
                ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
            }
        }
    }
}

TEST(FirstSampleTime, LiesThePretriggerSamplesBeforeTheTriggerOnBothDevices) {
    for (const TestDevice& device : {kSimulatedDevice, kBoardModelDevice}) {
        SCOPED_TRACE(device.name);
        const TestDeviceSession session(device);
        ASSERT_NE(session.vi, VI_NULL);
        expectFirstSampleTimes(session.vi);
    }
}

// With a trigger delay the two start times count from different instants:
// VUSCOPE_ATTR_ACQUISITION_START_TIME from the trigger event (the delay
// included), a fetched waveform's relativeStartTime and initialX from the
// record's reference point (the delay after the event where the device applies
// it), so these stay the pretrigger before it: at 50 % of 4000 samples at
// 250 MS/s, -8 us, while the start time reads -8 us plus the delay.
TEST(FirstSampleTime, TheStartTimeCountsFromTheTriggerEventTheWaveformFromTheReferencePoint) {
    constexpr ViReal64 kRate = 250e6;
    constexpr ViInt32 kPoints = 4000;
    for (const TestDevice& device : {kSimulatedDevice, kBoardModelDevice}) {
        SCOPED_TRACE(device.name);
        const TestDeviceSession session(device);
        const ViSession vi = session.vi;
        ASSERT_NE(vi, VI_NULL);
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        for (const ViReal64 delay : {0.0, 2e-6, 8e-6}) {
            SCOPED_TRACE(testing::Message() << delay << " s");
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kPoints, 50.0, 1, VI_TRUE),
                      0)
                << errorText(vi);
            ASSERT_EQ(
                vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME, delay), 0)
                << errorText(vi);
            ViReal64 start = 1.0;
            ASSERT_EQ(vuDavuv3710_GetAttributeViReal64(vi, "", VUSCOPE_ATTR_ACQUISITION_START_TIME,
                                                       &start),
                      0)
                << errorText(vi);
            EXPECT_NEAR(start, -8e-6 + delay, 1e-12);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            std::vector<ViReal64> volts(kPoints);
            ViInt32 actual = 0;
            ViReal64 initialX = 1.0, increment = 0.0;
            ASSERT_EQ(vuDavuv3710_FetchWaveform(vi, "0", kPoints, volts.data(), &actual, &initialX,
                                                &increment),
                      0)
                << errorText(vi);
            EXPECT_EQ(actual, kPoints);
            EXPECT_NEAR(initialX, -8e-6, 1.0 / kRate);
            ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
        }
    }
}

}  // namespace
