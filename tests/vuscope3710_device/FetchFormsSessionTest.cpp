// The fetch and read exports and forms on a session opened on the device
// library's simulated device: the waveforms of two channels and two records,
// reads that enable their channels, the single-waveform refusals and the fetch
// position the multi-record forms keep.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <type_traits>
#include <vector>

#include "SessionTesting.h"
#include "entrypoints/ExportCalls.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace vutest {
namespace {

using vuscopecommon::WaveformInfoRecord;
constexpr ViInt32 kSamples = 100;

class FetchFormsSession : public SessionLifecycleTest {
  protected:
    // Channels 0 and 1 enabled, two records of 1000 samples, an acquisition started.
    void withAcquisition(const std::function<void(ViSession)>& body) {
        withSimulatedSession([&body](ViSession vi, vuscopecommon::cvuDavuvBasicImpl&) {
            ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 2.0, 0.0, 1, 1.0, VI_TRUE), 0)
                << elaboration(vi);
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 2, VI_TRUE), 0)
                << elaboration(vi);
            ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << elaboration(vi);
            body(vi);
        });
    }
    static ViBoolean enabled(ViSession vi, const char* channel) {
        ViBoolean value = 2;
        EXPECT_EQ(Ivi_GetAttributeViBoolean(vi, channel, VUSCOPE_ATTR_CHANNEL_ENABLED, 0, &value),
                  0);
        return value;
    }
};

TEST_F(FetchFormsSession, FetchExportsReturnEveryWaveformOfTheChannelsAndRecords) {
    withAcquisition([](ViSession vi) {
        ViInt32 waveforms = 0;
        ASSERT_EQ(vuDavuv3710_ActualNumWfms(vi, "0,1", &waveforms), 0);
        ASSERT_EQ(waveforms, 4);
        std::vector<ViReal64> scaled(4 * kSamples, -99.0);
        std::vector<WaveformInfoRecord> scaledInfo(4);
        EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, kSamples, scaled.data(), scaledInfo.data()), 0)
            << elaboration(vi);
        for (const WaveformInfoRecord& record : scaledInfo) {
            EXPECT_EQ(record.sampleCount, kSamples);
            EXPECT_EQ(record.gain, 1.0);
            EXPECT_EQ(record.offset, 0.0);
            EXPECT_GT(record.sampleInterval, 0.0);
        }
        EXPECT_EQ(std::count(scaled.begin(), scaled.end(), -99.0), 0);

        std::vector<ViInt16> binary(4 * kSamples, 0x5A5A);
        std::vector<WaveformInfoRecord> binaryInfo(4);
        EXPECT_EQ(
            vuDavuv3710_FetchBinary16(vi, "0,1", 5.0, kSamples, binary.data(), binaryInfo.data()),
            0)
            << elaboration(vi);
        for (const WaveformInfoRecord& record : binaryInfo) {
            EXPECT_EQ(record.sampleCount, kSamples);
            EXPECT_NE(record.gain, 0.0);
        }
        EXPECT_NE(std::count(binary.begin(), binary.end(), ViInt16{0x5A5A}),
                  static_cast<std::ptrdiff_t>(binary.size()));
    });
}

TEST_F(FetchFormsSession, GenericMultiFetchReturnsTheRecordsFieldByField) {
    withAcquisition([](ViSession vi) {
        std::vector<ViInt32> actual(4, -1);
        std::vector<ViReal64> absolute(4), relative(4), increment(4), offset(4), gain(4);
        ViReal64 reserved1 = 7.0, reserved2 = 7.0;
        std::vector<ViInt8> samples(4 * kSamples);
        EXPECT_EQ(vuDavuv3710_WSGenericMultiFetch(vi, "0,1", 5.0, kSamples, 1, actual.data(),
                                                  absolute.data(), relative.data(),
                                                  increment.data(), offset.data(), gain.data(),
                                                  &reserved1, &reserved2, samples.data()),
                  0)
            << elaboration(vi);
        EXPECT_EQ(actual, std::vector<ViInt32>(4, kSamples));
        for (int k = 0; k < 4; ++k) {
            EXPECT_NE(gain[k], 0.0);
            EXPECT_GT(increment[k], 0.0);
        }
        EXPECT_EQ(reserved1, 0.0);
        EXPECT_EQ(reserved2, 0.0);
    });
}

TEST_F(FetchFormsSession, SingleFormsRefuseSeveralWaveforms) {
    withAcquisition([](ViSession vi) {
        // Two channels: the single generic fetch refuses by acquisition type.
        ViInt32 actual = -1;
        ViReal64 fields[5] = {-7, -7, -7, -7, -7};
        std::vector<ViReal64> samples(2 * kSamples, -7.0);
        EXPECT_EQ(vuDavuv3710_WSGenericFetch(vi, "0,1", 5.0, kSamples, 8, &actual, &fields[0],
                                             &fields[1], &fields[2], &fields[3], &fields[4],
                                             nullptr, nullptr, samples.data()),
                  static_cast<ViStatus>(0xBFFA4036));
        elaboration(vi);
        EXPECT_EQ(actual, 0);
        for (ViReal64 field : fields) EXPECT_EQ(field, 0.0);

        // One channel of two records: the single-waveform function refuses
        // before it fetches; it delivers no waveform (count and outputs 0)
        // and writes no sample.
        ViReal64 x0 = -7, dx = -7;
        actual = -1;
        EXPECT_EQ(vuDavuv3710_FetchWaveform(vi, "0", kSamples, samples.data(), &actual, &x0, &dx),
                  static_cast<ViStatus>(0xBFFA402B));
        elaboration(vi);
        EXPECT_EQ(actual, 0);
        EXPECT_EQ(x0, 0.0);
        EXPECT_EQ(dx, 0.0);
        EXPECT_EQ(std::count(samples.begin(), samples.end(), -7.0), 2 * kSamples);

        // The read refuses before enabling or starting anything.
        ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_FALSE), 0);
        EXPECT_EQ(vuDavuv3710_WSGenericRead(vi, "0,1", 5.0, kSamples, 8, &actual, &fields[0],
                                            &fields[1], &fields[2], &fields[3], &fields[4], nullptr,
                                            nullptr, samples.data()),
                  static_cast<ViStatus>(0xBFFA402B));
        elaboration(vi);
        EXPECT_EQ(enabled(vi, "1"), VI_FALSE);
    });
}

TEST_F(FetchFormsSession, ReadEnablesADisabledChannelBeforeFetching) {
    withAcquisition([](ViSession vi) {
        ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_FALSE), 0);
        std::vector<ViReal64> samples(4 * kSamples);
        std::vector<WaveformInfoRecord> info(4);
        // A fetch refuses the acquisition the channel was disabled after (a
        // setting away: none is held); the read enables it and acquires.
        EXPECT_EQ(vuDavuv3710_Fetch(vi, "0,1", 5.0, kSamples, samples.data(), info.data()),
                  static_cast<ViStatus>(0xBFFA402A));
        elaboration(vi);
        EXPECT_EQ(vuDavuv3710_Read(vi, "0,1", 5.0, kSamples, samples.data(), info.data()), 0)
            << elaboration(vi);
        EXPECT_EQ(enabled(vi, "1"), VI_TRUE);
        for (const WaveformInfoRecord& record : info) EXPECT_EQ(record.sampleCount, kSamples);
    });
}

TEST_F(FetchFormsSession, OneRecordFetchPositionKeptForTheSingleForms) {
    withAcquisition([](ViSession vi) {
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e6, 1000, 50.0, 4, VI_TRUE), 0);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << elaboration(vi);
        std::vector<ViReal64> samples(kSamples);
        ViInt32 actual = -1;
        ViReal64 x0 = 0, dx = 0;
        EXPECT_EQ(vuDavuv3710_FetchMultiWaveform(vi, "0", 3, 100, kSamples, samples.data(), &actual,
                                                 &x0, &dx),
                  0)
            << elaboration(vi);
        EXPECT_EQ(actual, kSamples);
        ViInt64 value = -1;
        for (const auto& [attribute, expected] : {std::pair{VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 3},
                                                  std::pair{VUSCOPE_ATTR_FETCH_OFFSET, 100},
                                                  std::pair{VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1}}) {
            EXPECT_EQ(Ivi_GetAttributeViInt64(vi, VI_NULL, attribute, 0, &value), 0);
            EXPECT_EQ(value, expected) << attribute;
        }
        // The session now fetches one record: one waveform per channel.
        for (ViInt32 milliseconds : {500, -1}) {
            actual = -1;
            EXPECT_EQ(vuDavuv3710_ReadWaveform(vi, "0", kSamples, milliseconds, samples.data(),
                                               &actual, &x0, &dx),
                      0)
                << elaboration(vi);
            EXPECT_EQ(actual, kSamples);
        }
        // And the generic single read enables its channel, starts and fetches.
        ASSERT_EQ(Ivi_SetAttributeViBoolean(vi, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_FALSE), 0);
        ViReal64 fields[5] = {};
        ViReal64 reserved = 7.0;
        actual = -1;
        EXPECT_EQ(vuDavuv3710_WSGenericRead(vi, "1", 5.0, kSamples, 8, &actual, &fields[0],
                                            &fields[1], &fields[2], &fields[3], &fields[4],
                                            &reserved, nullptr, samples.data()),
                  0)
            << elaboration(vi);
        EXPECT_EQ(enabled(vi, "1"), VI_TRUE);
        EXPECT_EQ(actual, kSamples);
        EXPECT_GT(fields[2], 0.0);  // X increment
        EXPECT_EQ(fields[4], 1.0);  // gain of scaled samples
        EXPECT_EQ(reserved, 0.0);
    });
}

// A fetch the device refuses for its sample type (it has no complex
// samples) or a negative sample count leave the session's fetches working.
TEST_F(FetchFormsSession, RefusedFetchesLeaveTheSessionFetching) {
    withAcquisition([](ViSession vi) {
        std::vector<ViInt16> samples(4 * 2 * kSamples);
        std::vector<WaveformInfoRecord> info(4);
        EXPECT_LT(
            vuDavuv3710_FetchComplexBinary16(vi, "0", 5.0, kSamples, samples.data(), info.data()),
            0);
        elaboration(vi);
        EXPECT_EQ(vuDavuv3710_FetchBinary16(vi, "0,1", 5.0, kSamples, samples.data(), info.data()),
                  0)
            << elaboration(vi);
        for (ViInt32 negative : {-1, -2, INT32_MIN}) {
            ViStatus primary = 0;
            EXPECT_EQ(
                vuDavuv3710_FetchBinary16(vi, "0,1", 5.0, negative, samples.data(), info.data()),
                static_cast<ViStatus>(0xBFFA000F));
            elaboration(vi, &primary);
            EXPECT_EQ(primary, static_cast<ViStatus>(0xBFFA000F));
        }
        EXPECT_EQ(vuDavuv3710_FetchBinary16(vi, "0,1", 5.0, kSamples, samples.data(), info.data()),
                  0)
            << elaboration(vi);
    });
}

// Arguments of the bad-input calls: pointers null, texts "0", numbers `number`.
struct Filler {
    int64_t number = 0;
    template <typename T>
    T make(int) const {
        if constexpr (std::is_same_v<T, ViConstString>) {
            return "0";
        } else if constexpr (std::is_pointer_v<T>) {
            return nullptr;
        } else {
            return static_cast<T>(number);
        }
    }
};

bool fetchFamily(const vuexports::ExportCall<Filler>& row) {
    for (const char* section : {"Fetch and read", "Single-waveform fetch and read",
                                "Generic fetch and read of the graphical environment"}) {
        if (std::strcmp(row.section, section) == 0)
            return std::strstr(row.name, "Measurement") == nullptr;
    }
    return false;
}

// Null outputs and sample memory with zero, negative and huge counts and
// timeouts on a live session: refused or harmless, never a crash; with the
// fetch position put back, the session fetches normally afterwards.
TEST_F(FetchFormsSession, BadInputOfTheFetchFamilyOnALiveSession) {
    withAcquisition([](ViSession vi) {
        const ViAttr position[] = {VUSCOPE_ATTR_FETCH_OFFSET, VUSCOPE_ATTR_FETCH_RECORD_NUMBER,
                                   VUSCOPE_ATTR_FETCH_NUM_RECORDS};
        ViInt64 kept[3] = {};
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Ivi_GetAttributeViInt64(vi, VI_NULL, position[i], 0, &kept[i]), 0);
        int rows = 0;
        for (int64_t number :
             {int64_t{0}, int64_t{-1}, int64_t{1}, int64_t{INT32_MIN}, int64_t{INT32_MAX}}) {
            for (const auto& row : vuexports::kExportCalls<Filler>) {
                if (!fetchFamily(row)) continue;
                SCOPED_TRACE(row.name);
                ++rows;
                Filler filler{number};
                const ViStatus status = row.call(vi, filler);
                // With samples to fetch and nowhere to put them: no success (the
                // cached fetch of a session that keeps nothing has nothing to give).
                if (number > 0 && std::strcmp(row.name, "CachedFetch") != 0) {
                    EXPECT_NE(status, 0);
                }
                Ivi_ClearErrorInfo(vi);
            }
        }
        EXPECT_GT(rows, 0);
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ(Ivi_SetAttributeViInt64(vi, VI_NULL, position[i], 0, kept[i]), 0);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << elaboration(vi);
        std::vector<ViInt16> samples(4 * kSamples);
        std::vector<WaveformInfoRecord> info(4);
        EXPECT_EQ(vuDavuv3710_FetchBinary16(vi, "0,1", 5.0, kSamples, samples.data(), info.data()),
                  0)
            << elaboration(vi);
    });
}

}  // namespace
}  // namespace vutest
