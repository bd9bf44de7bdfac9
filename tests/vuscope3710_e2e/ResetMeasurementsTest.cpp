// A reset (vuDavuv3710_reset, ResetWithDefaults) starts the measurements
// again as after an open, on both devices: no processing step is left, and
// the statistics and running measurements hold nothing of the acquisitions
// before it. The first acquisition after the reset answers as the first one
// after the open.
#include <gtest/gtest.h>

#include <numeric>
#include <ostream>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace resetmeasurements {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 250e6;

// What the measurements of channel 0 answer for the acquisition at hand.
struct Answers {
    ViReal64 voltageMax = 0.0;
    ViInt32 statisticsCount = 0;
    ViReal64 histogramHits = 0.0;
    // The running average is the record itself (one record averaged).
    bool averageIsTheRecord = false;

    bool operator==(const Answers&) const = default;
};

void PrintTo(const Answers& a, std::ostream* out) {
    *out << "max " << a.voltageMax << ", count " << a.statisticsCount << ", hits "
         << a.histogramHits << ", average is the record " << a.averageIsTheRecord;
}

struct Reset {
    const char* name;
    ViStatus (*call)(ViSession);
};

const Reset kResets[] = {{"reset", vuDavuv3710_reset},
                         {"ResetWithDefaults", vuDavuv3710_ResetWithDefaults}};

class ResetMeasurements : public OnTestDevice {
  protected:
    std::vector<ViReal64> array(ViInt32 function) {
        std::vector<ViReal64> values(4 * kSamples);
        vu3710API_WaveformInfo info{};
        EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function,
                                                    static_cast<ViInt32>(values.size()),
                                                    values.data(), &info),
                  0)
            << errorText(vi);
        values.resize(static_cast<size_t>(std::max(info.sampleCount, 0)));
        return values;
    }
    Answers answers() {
        Answers a;
        ViReal64 mean = 0, stdev = 0, min = 0, max = 0;
        EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX,
                                                    &a.voltageMax, &mean, &stdev, &min, &max,
                                                    &a.statisticsCount),
                  0)
            << errorText(vi);
        const std::vector<ViReal64> bins = array(VUSCOPE_VAL_VOLTAGE_HISTOGRAM);
        a.histogramHits = std::accumulate(bins.begin(), bins.end(), 0.0);
        a.averageIsTheRecord = array(VUSCOPE_VAL_ARRAY_AVERAGE) == array(VUSCOPE_VAL_NO_MEASUREMENT);
        return a;
    }
};

// An offset step of 100 V on channel 0 (its samples within the 10 V range
// come out near 100 V), two acquisitions measured, then the reset.
TEST_P(ResetMeasurements, TheFirstAcquisitionAfterAResetAnswersAsAfterAnOpen) {
    for (const Reset& reset : kResets) {
        SCOPED_TRACE(reset.name);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate));
        const Answers opened = answers();
        EXPECT_EQ(opened.statisticsCount, 1);
        EXPECT_EQ(opened.histogramHits, kSamples);
        EXPECT_TRUE(opened.averageIsTheRecord);
        EXPECT_LT(opened.voltageMax, 20.0);

        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "0", VUSCOPE_ATTR_MEAS_ARRAY_OFFSET, 100.0), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", VUSCOPE_VAL_ARRAY_OFFSET), 0)
            << errorText(vi);
        for (int k = 0; k < 2; ++k) {
            ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate));
            EXPECT_GT(answers().voltageMax, 80.0);
        }
        ASSERT_EQ(reset.call(vi), 0) << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate));
        Answers after = answers();
        // The samples of another acquisition: the simulated device draws new noise.
        EXPECT_LT(after.voltageMax, 20.0);
        after.voltageMax = opened.voltageMax;
        EXPECT_EQ(after, opened);
        ASSERT_EQ(vuDavuv3710_reset(vi), 0) << errorText(vi);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ResetMeasurements,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace resetmeasurements
