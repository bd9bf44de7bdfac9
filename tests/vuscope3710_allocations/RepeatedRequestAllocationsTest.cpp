// Array measurement requests of the simulated device, through the driver's
// exports as a caller links them, counted by what they ask of operator new
// (this program replaces it with the benchmarks' counter): the samples, the
// running records and the waveforms take memory the session keeps, so that a
// request asked again on one acquisition asks for less than 1 % of its
// output's bytes, whatever room the caller's array has beyond the waveforms;
// and a request takes the memory of its records (their samples, what the
// running measurements keep of them) before it writes its first value.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"
#include "vuscope3710_e2e/SessionErrorText.h"

namespace repeatedrequestallocations {
namespace {

struct Row {
    ViInt32 records;
    ViInt32 samples;
    ViInt32 measWfmSize;
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.records << " x " << row.samples << " samples, measWfmSize " << row.measWfmSize;
}

class RepeatedRequestAllocations : public testing::TestWithParam<Row> {};

TEST_P(RepeatedRequestAllocations, AskForLessThanAHundredthOfTheOutput) {
    const Row row = GetParam();
    ViSession vi = VI_NULL;
    ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                          "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi),
              0)
        << errorText(VI_NULL);
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, row.samples, 50.0, row.records, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    const auto waveforms = static_cast<size_t>(row.records);
    std::vector<ViReal64> values(waveforms * static_cast<size_t>(row.measWfmSize));
    std::vector<vu3710API_WaveformInfo> info(waveforms);
    const long output = static_cast<long>(waveforms * static_cast<size_t>(row.samples) * sizeof(ViReal64));
    for (const ViInt32 function :
         {VUSCOPE_VAL_NO_MEASUREMENT, VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_HANNING_WINDOW}) {
        SCOPED_TRACE("function " + std::to_string(function));
        const auto request = [&] {
            EXPECT_EQ(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, row.measWfmSize,
                                                        values.data(), info.data()),
                      0)
                << errorText(vi);
            EXPECT_EQ(info[0].sampleCount, row.samples);
        };
        request();
        request();
        const long before = vubench::bytesAskedThroughNew();
        request();
        const long asked = vubench::bytesAskedThroughNew() - before;
        EXPECT_LT(asked, output / 100) << "of an output of " << output << " bytes";
    }
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
}

// The largest block asked for once the first waveform's first value was
// written (the output filled with kUnwritten beforehand).
constexpr ViReal64 kUnwritten = -1234.5;
const ViReal64* firstValue = nullptr;
long largestAfterFirstValue = 0;

void watchAfterFirstValue(long bytes) noexcept {
    if (firstValue != nullptr && *firstValue != kUnwritten)
        largestAfterFirstValue = std::max(largestAfterFirstValue, bytes);
}

// 64 records of 10^4 samples, each request on a new acquisition: the array
// measurements, the running ones as measurements and as the steps before
// the processed record.
TEST(FirstRequestAllocations, AskForNoRecordAfterTheFirstValue) {
    struct Case {
        const char* name;
        ViInt32 step;  // 0: none
        ViInt32 function;
    };
    const Case cases[] = {
        {"processed record", 0, VUSCOPE_VAL_NO_MEASUREMENT},
        {"average", 0, VUSCOPE_VAL_ARRAY_AVERAGE},
        {"voltage histogram", 0, VUSCOPE_VAL_VOLTAGE_HISTOGRAM},
        {"Hanning window", 0, VUSCOPE_VAL_HANNING_WINDOW},
        {"average step", VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_NO_MEASUREMENT},
        {"voltage histogram step", VUSCOPE_VAL_VOLTAGE_HISTOGRAM, VUSCOPE_VAL_NO_MEASUREMENT},
    };
    constexpr ViInt32 kRecords = 64;
    constexpr ViInt32 kSamples = 10000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViSession vi = VI_NULL;
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                              "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe",
                                              &vi),
                  0)
            << errorText(VI_NULL);
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 50.0, kRecords, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        if (c.step != 0) {
            ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "0", c.step), 0) << errorText(vi);
        }
        std::vector<ViReal64> values(static_cast<size_t>(kRecords) * kSamples);
        std::vector<vu3710API_WaveformInfo> info(kRecords);
        for (int acquisition = 0; acquisition < 3; ++acquisition) {
            SCOPED_TRACE("acquisition " + std::to_string(acquisition));
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
            std::fill(values.begin(), values.end(), kUnwritten);
            firstValue = values.data();
            largestAfterFirstValue = 0;
            vubench::observeAllocations(watchAfterFirstValue);
            const ViStatus status = vuDavuv3710_FetchArrayMeasurement(
                vi, "0", 5.0, c.function, kSamples, values.data(), info.data());
            vubench::observeAllocations(nullptr);
            firstValue = nullptr;
            ASSERT_EQ(status, 0) << errorText(vi);
            // Nothing near a record: what the device's fetch of each record
            // asks for its own (bytes).
            EXPECT_LT(largestAfterFirstValue, static_cast<long>(kSamples * sizeof(ViReal64) / 16));
        }
        EXPECT_EQ(vuDavuv3710_close(vi), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, RepeatedRequestAllocations,
                         testing::Values(Row{1, 100000, 100000}, Row{1, 100000, 1000000},
                                         Row{64, 10000, 10000}));

}  // namespace
}  // namespace repeatedrequestallocations
