// Acquisitions of one record each, every one longer than the one before,
// averaged (ARRAY_AVERAGE) as each comes, counted by what the session holds
// through operator new (this program replaces it with the benchmarks'
// counter): the average keeps the buffers of records let go of for the
// records to come, never more of them than records, so a session that went
// through shorter records holds what one that took the last record at once
// holds.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "AllocationCounter.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"
#include "vuscope3710_e2e/SessionErrorText.h"

namespace averageacquisitionallocations {
namespace {

// Bytes held through new by a simulated session, still open, after an
// acquisition of one record of each length in turn, each averaged.
long heldAfter(std::initializer_list<ViInt32> lengths) {
    const long heldBefore = vubench::bytesHeldThroughNew();
    ViSession vi = VI_NULL;
    EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                          "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi),
              0)
        << errorText(VI_NULL);
    if (vi == VI_NULL) return 0;
    const auto ok = [&](ViStatus status) {
        EXPECT_EQ(status, 0) << errorText(vi);
        return status == 0;
    };
    long held = 0;
    std::vector<ViReal64> values;
    vu3710API_WaveformInfo info{};
    bool going = ok(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                  VI_TRUE)) &&
                 ok(vuDavuv3710_ConfigureTriggerImmediate(vi));
    for (const ViInt32 length : lengths) {
        if (!going) break;
        values.assign(static_cast<size_t>(length), 0.0);
        going = ok(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, length, 50.0, 1, VI_TRUE)) &&
                ok(vuDavuv3710_InitiateAcquisition(vi)) && ok(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000)) &&
                ok(vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, VUSCOPE_VAL_ARRAY_AVERAGE, length,
                                                     values.data(), &info));
    }
    if (going) held = vubench::bytesHeldThroughNew() - heldBefore;
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
    return held;
}

TEST(AverageAcquisitionAllocations, ShorterRecordsBeforeTheLongestLeaveNothingHeld) {
    // What the process's first session leaves for every later one is made
    // before the sessions compared.
    heldAfter({1000});
    const long once = heldAfter({40000});
    const long growing = heldAfter({1000,  2000,  3000,  4000,  5000,  6000,  7000,  8000,  9000,  10000,
                                    11000, 12000, 13000, 14000, 15000, 16000, 17000, 18000, 19000, 20000,
                                    21000, 22000, 23000, 24000, 25000, 26000, 27000, 28000, 29000, 30000,
                                    31000, 32000, 33000, 34000, 35000, 36000, 37000, 38000, 39000, 40000});
    ASSERT_GT(once, 0);
    EXPECT_LE(static_cast<double>(growing), 1.25 * static_cast<double>(once))
        << "a session that took the longest record at once holds " << once << " bytes";
}

}  // namespace
}  // namespace averageacquisitionallocations
