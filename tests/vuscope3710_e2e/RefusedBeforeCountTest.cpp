// A request refused before it counted its waveforms delivers none, on both
// devices: each waveform the request names (the list's channels x the records
// asked, no more than the acquisition holds from the first one asked) gets an
// information record or count and fields of 0, the entries past them stay as
// they were, and so do the samples.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace refusedbeforecount {
namespace {

// Drives five fetch calls of the driver through a table of requests that must fail, and checks
// what each leaves in the caller's arrays. The test acquires two records on channel 0 and waits
// for them, so that the acquisition is complete before the first refusal. Each call sits behind a
// lambda of one common signature and writes into an Outputs object filled with marker values. For
// every pair of refusal and form, the entries below the row's named count must read 0 and the rest
// must still hold the markers.
constexpr ViInt32 kSamples = 1000;
// Room for each waveform, twice the record length; the sample array therefore holds 6 x 2000 =
// 12000 values.
constexpr ViInt32 kSize = 2 * kSamples;
// More than the largest named count below (4), so at least two entries are left to show that
// nothing past the request was written.
constexpr size_t kEntries = 6;
// Differs from 0, so a zeroed entry and one never written can be told apart.
constexpr ViReal64 kBefore = 777.0;
constexpr ViInt32 kBeforeCount = 777;

// The caller's outputs for kEntries waveforms, filled before the call.
struct Outputs {
    std::vector<ViReal64> samples = std::vector<ViReal64>(kEntries * kSize, kBefore);
    std::vector<vu3710API_WaveformInfo> infos = std::vector<vu3710API_WaveformInfo>(kEntries);
    std::vector<ViInt32> counts = std::vector<ViInt32>(kEntries, kBeforeCount);
    // Five fields of one waveform each: absolute and relative first X, X
    // increment, offset, gain.
    std::vector<std::vector<ViReal64>> fields =
        std::vector<std::vector<ViReal64>>(5, std::vector<ViReal64>(kEntries, kBefore));
    ViReal64 reserved[2] = {kBefore, kBefore};

    // The records start value-initialized, which would already pass as zeroed; the markers make a
    // pass depend on the call having written them.
    Outputs() {
        for (vu3710API_WaveformInfo& info : infos) {
            info.absoluteStartTime = info.relativeStartTime = info.sampleInterval = kBefore;
            info.offset = info.gain = kBefore;
            info.sampleCount = kBeforeCount;
        }
    }
    // Entry k zeroed (the form's outputs of one waveform), or as before.
    bool zeroed(bool records, size_t k) const {
        // Every field has to be 0, so an entry cleared only in part fails.
        if (records) {
            const vu3710API_WaveformInfo& i = infos[k];
            return i.sampleCount == 0 && i.absoluteStartTime == 0.0 && i.relativeStartTime == 0.0 &&
                   i.sampleInterval == 0.0 && i.offset == 0.0 && i.gain == 0.0;
        }
        for (const std::vector<ViReal64>& field : fields)
            if (field[k] != 0.0) return false;
        return counts[k] == 0;
    }
    bool untouched(bool records, size_t k) const {
        if (records) return infos[k].sampleCount == kBeforeCount && infos[k].gain == kBefore;
        for (const std::vector<ViReal64>& field : fields)
            if (field[k] != kBefore) return false;
        return counts[k] == kBeforeCount;
    }
};

struct Form {
    const char* name;
    // Information records (else a count array and field arrays).
    bool records;
    // Returns the driver's status unchanged; the test judges it together with the outputs.
    std::function<ViStatus(ViSession, const char*, Outputs&)> call;
};

const Form kForms[] = {
    {"Fetch", true,
     [](ViSession vi, const char* list, Outputs& o) {
         return vuDavuv3710_Fetch(vi, list, 1.0, kSize, o.samples.data(), o.infos.data());
     }},
    {"FetchBinary16", true,
     [](ViSession vi, const char* list, Outputs& o) {
         // This form writes 16-bit codes, which Outputs has no array for, so the buffer is local
         // and must be compared here, before it goes out of scope. The check is an EXPECT because
         // a fatal assertion cannot return from a lambda that yields a status.
         std::vector<ViInt16> codes(kEntries * kSize, 0x5A5A);
         const ViStatus status =
             vuDavuv3710_FetchBinary16(vi, list, 1.0, kSize, codes.data(), o.infos.data());
         for (const ViInt16 code : codes) EXPECT_EQ(code, 0x5A5A);
         return status;
     }},
    {"FetchArrayMeasurement", true,
     [](ViSession vi, const char* list, Outputs& o) {
         return vuDavuv3710_FetchArrayMeasurement(vi, list, 1.0, VUSCOPE_VAL_DERIVATIVE, kSize,
                                                  o.samples.data(), o.infos.data());
     }},
    {"WSGenericMultiFetch", false,
     [](ViSession vi, const char* list, Outputs& o) {
         auto& f = o.fields;
         return vuDavuv3710_WSGenericMultiFetch(
             vi, list, 1.0, kSize, VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED, o.counts.data(),
             f[0].data(), f[1].data(), f[2].data(), f[3].data(), f[4].data(), &o.reserved[0],
             &o.reserved[1], o.samples.data());
     }},
    {"WSGenericMultiFetchArrayMeasurement", false,
     [](ViSession vi, const char* list, Outputs& o) {
         auto& f = o.fields;
         return vuDavuv3710_WSGenericMultiFetchArrayMeasurement(
             vi, list, 1.0, VUSCOPE_VAL_DERIVATIVE, kSize, o.counts.data(), f[0].data(),
             f[1].data(), f[2].data(), f[3].data(), f[4].data(), &o.reserved[0], &o.reserved[1],
             o.samples.data());
     }},
};

class RefusedBeforeCount : public OnTestDevice {};

// Two records of channel 0 (channel 1 not enabled).
TEST_P(RefusedBeforeCount, ZeroesEveryWaveformTheRequestNames) {
    ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                            1.0, VI_TRUE),
              0)
        << errorText(vi);
    // Channel 1 is switched off explicitly, so that the list "0,1" names a channel without data.
    ASSERT_EQ(vuDavuv3710_ConfigureChannel(vi, "1", 10.0, 0.0, VUSCOPE_VAL_VERTICAL_COUPLING_DC,
                                           1.0, VI_FALSE),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 250e6, kSamples, 50.0, 2, VI_TRUE), 0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
    ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    const struct {
        const char* name;
        const char* list;
        ViInt64 first;
        ViInt64 records;
        // Entries expected to be zeroed. With two channels, records -1 from record 0 gives 2 x 2 =
        // 4, while two records from record 1 leave one per channel, so 2. The row starting at
        // record 5 still expects 2, and the one with channel 7 expects 2, not 4.
        size_t named;
    } refusals[] = {
        {"channel 1 not enabled, two records", "0,1", 0, 2, 4},
        {"channel 1 not enabled, every record", "0,1", 0, -1, 4},
        {"two records from the last", "0,1", 1, 2, 2},
        {"a first record past the last", "0,1", 5, 2, 2},
        {"an unknown channel, two records", "0,7", 0, 2, 2},
    };
    for (const auto& refusal : refusals) {
        // Both attributes stay set in the session, so setting them once per row covers all five
        // forms. Even a first record of 5 must be accepted here; the refusal is expected from the
        // fetch.
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                                  refusal.first),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS,
                                                  refusal.records),
                  0)
            << errorText(vi);
        for (const Form& form : kForms) {
            SCOPED_TRACE(std::string(form.name) + ", " + refusal.name);
            // Fresh for each form, since zeros left by the form before would hide a missing write.
            Outputs o;
            // Any negative status counts as a refusal; the particular code is not compared.
            EXPECT_LT(form.call(vi, refusal.list, o), 0);
            for (size_t k = 0; k < kEntries; ++k) {
                if (k < refusal.named)
                    EXPECT_TRUE(o.zeroed(form.records, k)) << "entry " << k;
                else
                    EXPECT_TRUE(o.untouched(form.records, k)) << "entry " << k;
            }
            // Fatal, so the first changed sample ends the test instead of reporting up to 12000
            // failures.
            for (const ViReal64 value : o.samples) ASSERT_EQ(value, kBefore);
        }
    }
    // Puts the fetch position back to every record from the first.
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0), 0);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, RefusedBeforeCount,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace refusedbeforecount
