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

std::string exportedDocument(ViSession vi) {
    const ViStatus needed = vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr);
    EXPECT_GT(needed, 1) << errorText(vi);
    if (needed <= 1) return {};
    std::vector<ViInt8> buffer(static_cast<size_t>(needed), 0);
    EXPECT_EQ(vuDavuv3710_ExportAttributeConfigurationBuffer(vi, needed, buffer.data()), 0);
    const std::string document(reinterpret_cast<const char*>(buffer.data()));
    // The attribute list (the header holds the time of the export).
    const size_t at = document.find("\"attributes\"");
    EXPECT_NE(at, std::string::npos) << document;
    return at == std::string::npos ? document : document.substr(at);
}

// A self-calibration keeps the program's settings (every value and the
// user's marks, an engine option among them) and ends the acquisition: the
// measurements refuse it as the fetch does until the next initiate, which
// acquires with the settings of before.
TEST_P(ResetMeasurements, ASelfCalibrationKeepsTheSettingsAndEndsTheAcquisition) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 2.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 125e6, 500, 20.0, 2, VI_TRUE), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, VI_FALSE), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    ViReal64 max = 0.0;
    ASSERT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &max), 0) << errorText(vi);
    const std::string before = exportedDocument(vi);

    ASSERT_EQ(vuDavuv3710_CalSelfCalibrate(vi, "", 0), 0) << errorText(vi);
    EXPECT_EQ(exportedDocument(vi), before);
    ViBoolean cache = VI_TRUE;
    EXPECT_EQ(vuDavuv3710_GetAttributeViBoolean(vi, "", VUSCOPE_ATTR_CACHE, &cache), 0);
    EXPECT_EQ(cache, VI_FALSE);

    constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);
    EXPECT_EQ(vuDavuv3710_FetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &max), kNotInitiated);
    vuDavuv3710_ClearError(vi);
    std::vector<ViReal64> values(2000);
    vu3710API_WaveformInfo infos[4] = {};
    EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_NO_MEASUREMENT, 500, values.data(),
                                                infos),
              kNotInitiated);
    vuDavuv3710_ClearError(vi);
    ViReal64 mean = 0, stdev = 0, min = 0, largest = 0;
    ViInt32 count = 0;
    EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_MAX, &max, &mean, &stdev,
                                                &min, &largest, &count),
              kNotInitiated);
    vuDavuv3710_ClearError(vi);
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, 500, values.data(), infos), kNotInitiated);
    vuDavuv3710_ClearError(vi);

    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    ViInt32 waveforms = 0;
    EXPECT_EQ(vuDavuv3710_ActualNumWfms(vi, "0,1", &waveforms), 0) << errorText(vi);
    EXPECT_EQ(waveforms, 4);
    EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, 500, values.data(), infos), 0) << errorText(vi);
    for (const vu3710API_WaveformInfo& info : infos) EXPECT_EQ(info.sampleCount, 500);
}

INSTANTIATE_TEST_SUITE_P(Devices, ResetMeasurements,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace resetmeasurements
