// A per-record loop of the simulated device (one request a record, the fetch
// position moved from record to record), counted by what it asks of and
// holds through operator new (this program replaces it with the benchmarks'
// counter): a scalar request, which may fail on the values, holds what the
// array request over the same running entries holds, and a request late in
// the loop asks for what one early in it asks for: a request keeps what it
// takes beside the running entries, never a copy of them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"
#include "vuscope3710_e2e/SessionErrorText.h"

namespace perrecordloopallocations {
namespace {

constexpr ViInt32 kRecords = 1000;
constexpr ViInt32 kSamples = 1000;

// What a loop over every record held and asked for.
struct LoopBytes {
    long held = 0;       // held through new after the loop, beyond before the session
    long firstTenth = 0;  // asked by the requests of the first tenth of the records
    long lastTenth = 0;   // and of the last tenth
};

// A simulated session of kRecords records of kSamples samples, acquired,
// the step added first (0: none); each record then asked for alone, by a
// scalar request of function or (array) an array request.
LoopBytes loop(ViInt32 step, ViInt32 function, bool array) {
    LoopBytes bytes;
    const long heldBefore = vubench::bytesHeldThroughNew();
    ViSession vi = VI_NULL;
    EXPECT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                          "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi),
              0)
        << errorText(VI_NULL);
    if (vi == VI_NULL) return bytes;
    const auto ok = [&](ViStatus status) {
        EXPECT_EQ(status, 0) << errorText(vi);
        return status == 0;
    };
    if (!ok(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                          VI_TRUE)) ||
        !ok(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, 50.0, kRecords, VI_TRUE)) ||
        !ok(vuDavuv3710_ConfigureTriggerImmediate(vi)) ||
        (step != 0 && !ok(vuDavuv3710_AddWaveformProcessing(vi, "0", step))) ||
        !ok(vuDavuv3710_InitiateAcquisition(vi)) || !ok(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000)) ||
        !ok(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1))) {
        vuDavuv3710_close(vi);
        return bytes;
    }
    std::vector<ViReal64> values(kSamples);
    vu3710API_WaveformInfo info{};
    constexpr ViInt32 kTenth = kRecords / 10;
    for (ViInt32 r = 0; r < kRecords; ++r) {
        const long askedBefore = vubench::bytesAskedThroughNew();
        if (!ok(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, r))) break;
        const ViStatus status =
            array ? vuDavuv3710_FetchArrayMeasurement(vi, "0", 5.0, function, kSamples, values.data(), &info)
                  : vuDavuv3710_FetchMeasurement(vi, "0", 5.0, function, values.data());
        if (!ok(status)) break;
        const long asked = vubench::bytesAskedThroughNew() - askedBefore;
        if (r < kTenth) bytes.firstTenth += asked;
        if (r >= kRecords - kTenth) bytes.lastTenth += asked;
    }
    bytes.held = vubench::bytesHeldThroughNew() - heldBefore;
    EXPECT_EQ(vuDavuv3710_close(vi), 0);
    return bytes;
}

// Each row: the scalar loop, and the array loop that holds the same running
// entries (the running histogram's hits; the average step's records).
TEST(PerRecordLoopAllocations, AScalarLoopHoldsWhatTheArrayLoopHoldsAndAsksAlikeLateAndEarly) {
    struct Row {
        const char* name;
        ViInt32 step;
        ViInt32 scalar;
        ViInt32 array;
    };
    const Row rows[] = {
        {"running histogram", 0, VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS, VUSCOPE_VAL_VOLTAGE_HISTOGRAM},
        {"average step", VUSCOPE_VAL_ARRAY_AVERAGE, VUSCOPE_VAL_VOLTAGE_MAX, VUSCOPE_VAL_NO_MEASUREMENT},
    };
    // What the process's first session leaves for every later one (the
    // engine's and the driver's tables made at first use) is made before
    // the loops compared, so that no loop holds it.
    loop(0, VUSCOPE_VAL_VOLTAGE_MAX, false);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LoopBytes scalar = loop(row.step, row.scalar, false);
        const LoopBytes array = loop(row.step, row.array, true);
        ASSERT_GT(array.held, 0);
        EXPECT_LE(static_cast<double>(scalar.held), 1.05 * static_cast<double>(array.held))
            << "the array loop holds " << array.held << " bytes";
        EXPECT_LE(static_cast<double>(scalar.lastTenth), 1.05 * static_cast<double>(scalar.firstTenth))
            << "the first tenth's requests ask for " << scalar.firstTenth << " bytes";
    }
}

}  // namespace
}  // namespace perrecordloopallocations
