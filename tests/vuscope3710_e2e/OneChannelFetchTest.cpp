// A channel acquired alone is fetched as the record of that channel: each
// waveform holds ActualRecordLength samples however large the caller's
// buffer, and on the board model (where both channels carry a known signal)
// they are the samples that channel gives in a two-channel acquisition of the
// same settings; FetchMultiWaveform delivers the same record in volts. No
// fetch form gives more than ActualRecordLength samples of a record, at any
// reference position.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace {

constexpr ViReal64 kRate = 250e6;

struct OneChannelCase {
    const char* list;   // the channels enabled and fetched
    const char* other;  // the channel disabled ("" when both are enabled)
    ViInt32 samples;
    ViInt32 records;
};

class OneChannelFetch : public OnTestDevice {
  protected:
    // An acquisition of the enabled channels at the reference position, finished.
    void acquire(const char* enabled, const char* disabled, ViInt32 samples, ViInt32 records,
                 ViReal64 position = 50.0) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, enabled, 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        if (*disabled != '\0') {
            ASSERT_EQ(vuDavuv3710_SetAttributeViBoolean(vi, disabled, VUSCOPE_ATTR_CHANNEL_ENABLED,
                                                        VI_FALSE),
                      0)
                << errorText(vi);
        }
        ASSERT_EQ(
            vuDavuv3710_ConfigureHorizontalTiming(vi, kRate, samples, position, records, VI_TRUE),
            0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureTriggerImmediate(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
    }
    // The records later fetches take: count from first (-1 every one).
    void selectRecords(ViInt64 first, ViInt64 count) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, first),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, count), 0)
            << errorText(vi);
    }
    // The 16-bit codes of the list's waveforms, each in a buffer of
    // bufferSamples, and their information.
    void fetch(const char* list, ViInt32 bufferSamples, std::vector<ViInt16>& codes,
               std::vector<vu3710API_WaveformInfo>& infos) {
        ViInt32 waveforms = 0;
        ASSERT_EQ(vuDavuv3710_ActualNumWfms(vi, list, &waveforms), 0) << errorText(vi);
        codes.assign(static_cast<size_t>(waveforms) * bufferSamples, 0);
        infos.assign(static_cast<size_t>(waveforms), vu3710API_WaveformInfo{});
        ASSERT_EQ(
            vuDavuv3710_FetchBinary16(vi, list, 5.0, bufferSamples, codes.data(), infos.data()), 0)
            << errorText(vi);
    }
};

TEST_P(OneChannelFetch, EachWaveformIsTheRecordOfItsChannel) {
    const OneChannelCase cases[] = {
        {"0", "1", 1000, 1}, {"0", "1", 4000, 2},  {"1", "0", 4000, 1},
        {"1", "0", 1000, 2}, {"0,1", "", 1000, 2}, {"0,1", "", 4000, 1},
    };
    for (const OneChannelCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "channels " << c.list << ", " << c.samples << " x " << c.records);
        // The same settings with both channels enabled give the reference.
        ASSERT_NO_FATAL_FAILURE(acquire("0,1", "", c.samples, c.records));
        std::vector<ViInt16> both;
        std::vector<vu3710API_WaveformInfo> bothInfos;
        ASSERT_NO_FATAL_FAILURE(fetch("0,1", c.samples, both, bothInfos));

        ASSERT_NO_FATAL_FAILURE(acquire(c.list, c.other, c.samples, c.records));
        ViInt32 length = 0;
        ASSERT_EQ(vuDavuv3710_ActualRecordLength(vi, &length), 0) << errorText(vi);
        ASSERT_EQ(length, c.samples);
        const size_t channels = *c.other == '\0' ? 2 : 1;
        const ViInt32 buffer = 2 * length;
        std::vector<ViInt16> codes;
        std::vector<vu3710API_WaveformInfo> infos;
        ASSERT_NO_FATAL_FAILURE(fetch(c.list, buffer, codes, infos));
        ASSERT_EQ(infos.size(), channels * c.records);
        for (size_t w = 0; w < infos.size(); ++w) {
            SCOPED_TRACE(testing::Message() << "waveform " << w);
            ASSERT_EQ(infos[w].sampleCount, length);
            EXPECT_DOUBLE_EQ(infos[w].sampleInterval, 1.0 / kRate);
            if (!GetParam().real) continue;
            // Waveform w is record w / channels of the list's channel w %
            // channels; in the two-channel fetch that record's channel lies
            // at record * 2 + channel.
            const size_t record = w / channels;
            const size_t channel = channels == 2 ? w % 2 : static_cast<size_t>(c.list[0] - '0');
            const ViInt16* expected = both.data() + (record * 2 + channel) * c.samples;
            const ViInt16* got = codes.data() + w * buffer;
            for (ViInt32 i = 0; i < length; ++i) {
                ASSERT_EQ(got[i], expected[i]) << "sample " << i;
            }
        }
        if (channels != 1) continue;
        // The last record through FetchMultiWaveform, in volts.
        const ViInt32 last = c.records - 1;
        std::vector<ViReal64> volts(static_cast<size_t>(buffer));
        ViInt32 points = 0;
        ViReal64 initialX = 0.0, increment = 0.0;
        ASSERT_EQ(vuDavuv3710_FetchMultiWaveform(vi, c.list, last, 0, buffer, volts.data(), &points,
                                                 &initialX, &increment),
                  0)
            << errorText(vi);
        ASSERT_EQ(points, length);
        // It keeps its record and count for later fetches: the next case
        // starts from every record again.
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, -1), 0)
            << errorText(vi);
        // The simulated device's volts are finer than its 16-bit codes.
        if (!GetParam().real) continue;
        const vu3710API_WaveformInfo& info = infos[static_cast<size_t>(last)];
        const ViInt16* lastCodes = codes.data() + static_cast<size_t>(last) * buffer;
        for (ViInt32 i = 0; i < length; ++i) {
            ASSERT_DOUBLE_EQ(volts[i], lastCodes[i] * info.gain + info.offset) << "sample " << i;
        }
    }
}

// At every reference position, 100 % among them (where the hardware keeps
// one post-trigger sample beyond the record), every fetch form gives each
// waveform ActualRecordLength samples in a buffer of twice the record.
TEST_P(OneChannelFetch, EveryFetchFormGivesTheRecordLengthAtEveryReferencePosition) {
    constexpr ViInt32 kSamples = 1000;
    constexpr ViInt32 kRoom = 2 * kSamples;
    const OneChannelCase lists[] = {
        {"0", "1", kSamples, 1}, {"1", "0", kSamples, 1}, {"0,1", "", kSamples, 1}};
    for (const ViReal64 position : {0.0, 50.0, 100.0}) {
        for (const OneChannelCase& c : lists) {
            SCOPED_TRACE(testing::Message() << position << " %, channels " << c.list);
            ASSERT_NO_FATAL_FAILURE(acquire(c.list, c.other, c.samples, c.records, position));
            ViInt32 length = 0;
            ASSERT_EQ(vuDavuv3710_ActualRecordLength(vi, &length), 0) << errorText(vi);
            ASSERT_EQ(length, kSamples);
            const size_t waveforms = *c.other == '\0' ? 2 : 1;

            // The list's forms: the sample counts of their waveform records.
            std::vector<vu3710API_WaveformInfo> infos(waveforms);
            const auto expectCounts = [&](const char* form) {
                for (const vu3710API_WaveformInfo& info : infos) {
                    EXPECT_EQ(info.sampleCount, length) << form;
                }
            };
            std::vector<ViReal64> volts(waveforms * kRoom);
            std::vector<ViInt8> codes8(waveforms * kRoom);
            std::vector<ViInt16> codes16(waveforms * kRoom);
            std::vector<ViInt32> codes32(waveforms * kRoom);
            ASSERT_EQ(vuDavuv3710_Fetch(vi, c.list, 5.0, kRoom, volts.data(), infos.data()), 0)
                << errorText(vi);
            expectCounts("Fetch");
            ASSERT_EQ(vuDavuv3710_FetchBinary8(vi, c.list, 5.0, kRoom, codes8.data(), infos.data()),
                      0)
                << errorText(vi);
            expectCounts("FetchBinary8");
            ASSERT_EQ(
                vuDavuv3710_FetchBinary16(vi, c.list, 5.0, kRoom, codes16.data(), infos.data()), 0)
                << errorText(vi);
            expectCounts("FetchBinary16");
            ASSERT_EQ(
                vuDavuv3710_FetchBinary32(vi, c.list, 5.0, kRoom, codes32.data(), infos.data()), 0)
                << errorText(vi);
            expectCounts("FetchBinary32");

            // The single-channel forms, channel by channel of the list.
            for (const char* channel : {"0", "1"}) {
                if (std::string(c.list).find(channel) == std::string::npos) continue;
                SCOPED_TRACE(testing::Message() << "channel " << channel);
                ViInt32 points = 0;
                ViReal64 initialX = 0.0, increment = 0.0, gain = 0.0, offset = 0.0;
                ASSERT_EQ(vuDavuv3710_FetchMultiWaveform(vi, channel, 0, 0, kRoom, volts.data(),
                                                         &points, &initialX, &increment),
                          0)
                    << errorText(vi);
                EXPECT_EQ(points, length) << "FetchMultiWaveform";
                ASSERT_EQ(vuDavuv3710_FetchWaveformFromOffset(vi, channel, 0, kRoom, volts.data(),
                                                              &points, &initialX, &increment),
                          0)
                    << errorText(vi);
                EXPECT_EQ(points, length) << "FetchWaveformFromOffset";
                ASSERT_EQ(vuDavuv3710_FetchBinary16Waveform(vi, channel, 0, kRoom, codes16.data(),
                                                            &points, &initialX, &increment, &gain,
                                                            &offset),
                          0)
                    << errorText(vi);
                EXPECT_EQ(points, length) << "FetchBinary16Waveform";
            }
        }
    }
}

// Every fetch form keeps its windows inside the record, at every reference
// position: with the fetch offset (and the reference point of
// VUSCOPE_ATTR_FETCH_RELATIVE_TO) a start before the record's first sample is
// refused (0xBFFA810F), one more than one past its last too (0xBFFA810E), a
// start just past its last gives no sample, and a window reaching past its
// end is cut there, in every waveform of the form (both records of a
// two-record fetch). On the board model every sample is the record's, as a
// 16-bit fetch of the whole record gives it (the simulated device's noise
// differs at every fetch: its samples are checked at the device level).
TEST_P(OneChannelFetch, EveryFetchFormKeepsItsWindowInsideTheRecord) {
    constexpr ViInt32 kSamples = 1000;
    constexpr ViInt32 kRoom = 2 * kSamples + 1;
    constexpr ViInt32 kRecords = 2;
    constexpr ViStatus kStartBeforeRecord = static_cast<ViStatus>(0xBFFA810Fu);
    constexpr ViStatus kStartPastRecord = static_cast<ViStatus>(0xBFFA810Eu);
    // A form's waveforms from offset: their samples (16-bit forms; others
    // leave codes empty) and counts.
    struct Result {
        ViStatus code = 0;
        std::vector<std::vector<ViInt16>> codes;
        std::vector<ViInt32> counts;
    };
    const auto arrays = [](ViSession vi, ViInt32 offset, auto fetch, auto sample) {
        Result r;
        r.code = vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, offset);
        if (r.code != 0) return r;
        std::vector<decltype(sample)> data(kRecords * kRoom);
        std::vector<vu3710API_WaveformInfo> infos(kRecords);
        r.code = fetch(vi, "0", 5.0, kRoom, data.data(), infos.data());
        for (ViInt32 w = 0; w < kRecords; ++w) {
            r.counts.push_back(infos[w].sampleCount);
            if constexpr (std::is_same_v<decltype(sample), ViInt16>) {
                r.codes.emplace_back(data.begin() + w * kRoom, data.begin() + (w + 1) * kRoom);
            }
        }
        return r;
    };
    const auto one = [](ViStatus code, ViInt32 points, std::vector<ViInt16> codes = {}) {
        Result r;
        r.code = code;
        r.counts.push_back(points);
        if (!codes.empty()) r.codes.push_back(std::move(codes));
        return r;
    };
    struct NamedForm {
        const char* name;
        std::function<Result(ViSession, ViInt32)> run;
        ViInt32 record;  // the record the form fetches, -1 both
    };
    ViReal64 x0 = 0.0, dx = 0.0, gain = 0.0, scale = 0.0;
    ViInt32 points = 0;
    const NamedForm forms[] = {
        {"Fetch",
         [&](ViSession vi, ViInt32 offset) {
             return arrays(vi, offset, vuDavuv3710_Fetch, ViReal64{});
         },
         -1},
        {"FetchBinary8",
         [&](ViSession vi, ViInt32 offset) {
             return arrays(vi, offset, vuDavuv3710_FetchBinary8, ViInt8{});
         },
         -1},
        {"FetchBinary16",
         [&](ViSession vi, ViInt32 offset) {
             return arrays(vi, offset, vuDavuv3710_FetchBinary16, ViInt16{});
         },
         -1},
        {"FetchBinary32",
         [&](ViSession vi, ViInt32 offset) {
             return arrays(vi, offset, vuDavuv3710_FetchBinary32, ViInt32{});
         },
         -1},
        {"FetchWaveformFromOffset",
         [&](ViSession vi, ViInt32 offset) {
             std::vector<ViReal64> volts(kRoom);
             points = -1;
             const ViStatus code = vuDavuv3710_FetchWaveformFromOffset(
                 vi, "0", offset, kRoom, volts.data(), &points, &x0, &dx);
             return one(code, points);
         },
         0},
        {"FetchBinary16Waveform",
         [&](ViSession vi, ViInt32 offset) {
             std::vector<ViInt16> codes(kRoom);
             points = -1;
             const ViStatus code = vuDavuv3710_FetchBinary16Waveform(
                 vi, "0", offset, kRoom, codes.data(), &points, &x0, &dx, &gain, &scale);
             return one(code, points, codes);
         },
         0},
        {"FetchMultiWaveform",
         [&](ViSession vi, ViInt32 offset) {
             std::vector<ViReal64> volts(kRoom);
             points = -1;
             const ViStatus code = vuDavuv3710_FetchMultiWaveform(vi, "0", 1, offset, kRoom,
                                                                  volts.data(), &points, &x0, &dx);
             return one(code, points);
         },
         1},
        {"FetchMultiBinary16Waveform",
         [&](ViSession vi, ViInt32 offset) {
             std::vector<ViInt16> codes(kRoom);
             points = -1;
             const ViStatus code = vuDavuv3710_FetchMultiBinary16Waveform(
                 vi, "0", 1, offset, kRoom, codes.data(), &points, &x0, &dx, &gain, &scale);
             return one(code, points, codes);
         },
         1},
    };
    struct Row {
        ViInt32 relativeTo;
        ViInt32 sample;  // the record's sample the window starts at
        bool fromEnd;    // sample counts back from one past the record's last
    };
    const Row rows[] = {
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, -1, false},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, false},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 10, false},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 1, true},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, 0, true},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER, -1, true},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, -1, false},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, 10, false},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, 0, true},
        {VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER, -1, true},
    };
    for (const ViReal64 position : {0.0, 50.0, 100.0}) {
        SCOPED_TRACE(testing::Message() << position << " %");
        ASSERT_NO_FATAL_FAILURE(acquire("0", "1", kSamples, kRecords, position));
        // The records as a fetch of each whole record gives them.
        std::vector<std::vector<ViInt16>> records;
        {
            ASSERT_NO_FATAL_FAILURE(selectRecords(0, -1));
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                                      VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER),
                      0)
                << errorText(vi);
            const Result whole = arrays(vi, 0, vuDavuv3710_FetchBinary16, ViInt16{});
            ASSERT_EQ(whole.code, 0) << errorText(vi);
            ASSERT_EQ(whole.counts, std::vector<ViInt32>(kRecords, kSamples));
            records = whole.codes;
        }
        const auto pretrigger = static_cast<ViInt32>(position / 100.0 * kSamples);
        for (const Row& row : rows) {
            const ViInt32 sample = row.fromEnd ? kSamples - row.sample : row.sample;
            const ViInt32 base =
                row.relativeTo == VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER ? pretrigger : 0;
            const ViInt32 offset = sample - base;
            for (const NamedForm& form : forms) {
                SCOPED_TRACE(testing::Message() << form.name << ", relative to " << row.relativeTo
                                                << ", offset " << offset);
                ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                                          row.relativeTo),
                          0)
                    << errorText(vi);
                // The single-waveform forms fetch record 0 alone; the
                // multi-record ones set their record themselves.
                ASSERT_NO_FATAL_FAILURE(selectRecords(0, form.record < 0 ? -1 : 1));
                const Result r = form.run(vi, offset);
                if (sample < 0 || sample > kSamples) {
                    EXPECT_EQ(r.code, sample < 0 ? kStartBeforeRecord : kStartPastRecord)
                        << errorText(vi);
                    continue;
                }
                EXPECT_EQ(r.code, 0) << errorText(vi);
                if (r.code != 0) continue;
                const ViInt32 count = kSamples - sample;
                EXPECT_EQ(r.counts, std::vector<ViInt32>(form.record < 0 ? kRecords : 1, count));
                if (!GetParam().real) continue;
                for (size_t w = 0; w < r.codes.size(); ++w) {
                    const std::vector<ViInt16>& record =
                        records[form.record < 0 ? w : static_cast<size_t>(form.record)];
                    for (ViInt32 i = 0; i < count; ++i) {
                        if (r.codes[w][static_cast<size_t>(i)] !=
                            record[static_cast<size_t>(sample + i)]) {
                            ADD_FAILURE()
                                << "waveform " << w << " sample " << i << " is not the record's";
                            break;
                        }
                    }
                }
            }
        }
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_OFFSET, 0), 0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO,
                                                  VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER),
                  0)
            << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(selectRecords(0, -1));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, OneChannelFetch,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
