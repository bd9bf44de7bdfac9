// A measurement call that fails delivers no waveform, on both devices: every
// form leaves the caller's result and sample arrays as they were, and sets
// every count to 0 and every waveform information field to 0, also where the
// failure comes after an earlier waveform of the request was measured.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace failedmeasurement {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViReal64 kRate = 250e6;
constexpr ViInt32 kSize = 2 * kSamples;
constexpr ViReal64 kBefore = 777.0;
// The reference trigger's software edge (SendSoftwareTriggerEdge).
constexpr ViInt32 kReferenceEdge = 2;

// The caller's outputs for two waveforms, filled before the call.
struct Outputs {
    std::vector<ViReal64> results = std::vector<ViReal64>(5 * 2, kBefore);
    std::vector<ViInt32> numInStats = std::vector<ViInt32>(2, 777);
    std::vector<ViReal64> waveforms = std::vector<ViReal64>(2 * kSize, kBefore);
    vu3710API_WaveformInfo infos[2];
    std::vector<ViInt32> counts = std::vector<ViInt32>(2, 777);
    // Information fields of the single-value forms: absolute and relative
    // first X, X increment, offset, gain (one per waveform each).
    std::vector<ViReal64> fields = std::vector<ViReal64>(5 * 2, kBefore);
    ViReal64 reserved[2] = {kBefore, kBefore};

    Outputs() {
        for (vu3710API_WaveformInfo& info : infos) {
            info.absoluteStartTime = info.relativeStartTime = info.sampleInterval = kBefore;
            info.offset = info.gain = kBefore;
            info.sampleCount = 777;
        }
    }
    ViReal64* field(int k) { return fields.data() + 2 * k; }
};

// A form of the measurement calls over a channel list.
struct Form {
    const char* name;
    // Whether it writes information records, counts and fields.
    bool informs;
    std::function<ViStatus(ViSession, const char*, Outputs&)> call;
};

const Form kForms[] = {
    {"FetchMeasurement", false,
     [](ViSession vi, const char* list, Outputs& o) {
         return vuDavuv3710_FetchMeasurement(vi, list, 1.0, VUSCOPE_VAL_VOLTAGE_MAX, o.results.data());
     }},
    {"FetchMeasurementStats", false,
     [](ViSession vi, const char* list, Outputs& o) {
         ViReal64* r = o.results.data();
         return vuDavuv3710_FetchMeasurementStats(vi, list, 1.0, VUSCOPE_VAL_VOLTAGE_MAX, r, r + 2,
                                                  r + 4, r + 6, r + 8, o.numInStats.data());
     }},
    {"FetchArrayMeasurement", true,
     [](ViSession vi, const char* list, Outputs& o) {
         return vuDavuv3710_FetchArrayMeasurement(vi, list, 1.0, VUSCOPE_VAL_DERIVATIVE, kSize,
                                                  o.waveforms.data(), o.infos);
     }},
    {"WSGenericMultiFetchArrayMeasurement", true,
     [](ViSession vi, const char* list, Outputs& o) {
         return vuDavuv3710_WSGenericMultiFetchArrayMeasurement(
             vi, list, 1.0, VUSCOPE_VAL_DERIVATIVE, kSize, o.counts.data(), o.field(0), o.field(1),
             o.field(2), o.field(3), o.field(4), &o.reserved[0], &o.reserved[1], o.waveforms.data());
     }},
};

// The forms of one waveform, asked of the channel that fails.
const Form kSingleForms[] = {
    {"WSGenericFetchArrayMeasurement", true,
     [](ViSession vi, const char* channel, Outputs& o) {
         return vuDavuv3710_WSGenericFetchArrayMeasurement(
             vi, channel, 1.0, VUSCOPE_VAL_DERIVATIVE, kSize, o.counts.data(), o.field(0),
             o.field(1), o.field(2), o.field(3), o.field(4), &o.reserved[0], &o.reserved[1],
             o.waveforms.data());
     }},
    {"FetchWaveformMeasurementArray", true,
     [](ViSession vi, const char* channel, Outputs& o) {
         return vuDavuv3710_FetchWaveformMeasurementArray(vi, channel, 0, VUSCOPE_VAL_DERIVATIVE,
                                                          kSize, o.waveforms.data(), o.counts.data(),
                                                          o.field(1), o.field(2));
     }},
    {"WSSingleFetchMeasurement", false,
     [](ViSession vi, const char* channel, Outputs& o) {
         return vuDavuv3710_WSSingleFetchMeasurement(vi, channel, 1.0, VUSCOPE_VAL_VOLTAGE_MAX,
                                                     o.results.data());
     }},
    {"FetchWaveformMeasurementStats", false,
     [](ViSession vi, const char* channel, Outputs& o) {
         ViReal64* r = o.results.data();
         return vuDavuv3710_FetchWaveformMeasurementStats(vi, channel, 0, VUSCOPE_VAL_VOLTAGE_MAX, r,
                                                          r + 1, r + 2, r + 3, r + 4,
                                                          o.numInStats.data());
     }},
};

class FailedMeasurement : public OnTestDevice {
  protected:
    // The outputs after a failed call of form: the arrays as they were, the
    // counts and information fields 0 (those of waveforms forms writes).
    void expectNothingDelivered(const Form& form, const Outputs& o, size_t waveforms) {
        for (const ViReal64 value : o.results) EXPECT_EQ(value, kBefore);
        for (const ViInt32 count : o.numInStats) EXPECT_EQ(count, 777);
        for (const ViReal64 value : o.waveforms) ASSERT_EQ(value, kBefore);
        if (!form.informs) return;
        const bool records = std::string(form.name) == "FetchArrayMeasurement";
        for (size_t k = 0; k < waveforms; ++k) {
            SCOPED_TRACE(k);
            if (records) {
                const vu3710API_WaveformInfo& info = o.infos[k];
                EXPECT_EQ(info.sampleCount, 0);
                for (const double field : {info.absoluteStartTime, info.relativeStartTime,
                                           info.sampleInterval, info.offset, info.gain})
                    EXPECT_EQ(field, 0.0);
                continue;
            }
            EXPECT_EQ(o.counts[k], 0);
            const bool allFields = std::string(form.name) != "FetchWaveformMeasurementArray";
            for (int f = allFields ? 0 : 1; f < (allFields ? 5 : 3); ++f)
                EXPECT_EQ(o.fields[2 * f + k], 0.0) << "field " << f;
        }
    }
};

// Channel 1 not enabled: the list's waveform 0 (channel 0) is measured, then
// channel 1's fetch is refused; or the request starts past the last record
// (0xBFFA0010).
TEST_P(FailedMeasurement, DeliversNoWaveform) {
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", kSamples, kRate));
    struct Failure {
        const char* name;
        const char* list;
        ViInt64 start;
        // The waveforms whose information is zeroed: those the request
        // names (past the last record, one record of the list's channels).
        size_t informed;
    };
    const Failure failures[] = {{"channel 1 not enabled", "0,1", 0, 2},
                                {"a record past the last", "0", 1, 1}};
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1), 0);
    for (const Failure& failure : failures) {
        const ViStatus set =
            vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, failure.start);
        ASSERT_EQ(set, 0) << errorText(vi);
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(form.name) + ", " + failure.name);
            Outputs o;
            EXPECT_LT(form.call(vi, failure.list, o), 0);
            expectNothingDelivered(form, o, failure.informed);
        }
    }
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0), 0);
    for (const Form& form : kSingleForms) {
        SCOPED_TRACE(form.name);
        Outputs o;
        EXPECT_LT(form.call(vi, "1", o), 0);
        expectNothingDelivered(form, o, 1);
    }
    // The same calls of channel 0 deliver.
    for (const Form& form : kForms) {
        SCOPED_TRACE(std::string(form.name) + " of channel 0");
        Outputs o;
        EXPECT_EQ(form.call(vi, "0", o), 0) << errorText(vi);
        EXPECT_NE(form.informs ? o.waveforms[0] : o.results[0], kBefore);
    }
}

// Two records on the software trigger, one edge sent: each form measures
// record 0, then waits in vain for record 1. The failed call leaves the fetch
// position where the caller set it, so that once the second edge came the
// same call over both records delivers.
TEST_P(FailedMeasurement, ALaterRecordsFailureLeavesTheFetchPosition) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, kSamples, 50.0, 2, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 2), 0);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0), 0);
    ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceEdge), 0)
        << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, 1));
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        Outputs o;
        EXPECT_LT(form.call(vi, "0", o), 0);
        expectNothingDelivered(form, o, 2);
        ViInt64 position = -1;
        ASSERT_EQ(vuDavuv3710_GetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, &position),
                  0);
        EXPECT_EQ(position, 0);
    }
    ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kReferenceEdge), 0)
        << errorText(vi);
    ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, 2));
    for (const Form& form : kForms) {
        SCOPED_TRACE(std::string(form.name) + " once both records came");
        Outputs o;
        EXPECT_EQ(form.call(vi, "0", o), 0) << errorText(vi);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, FailedMeasurement,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace failedmeasurement
