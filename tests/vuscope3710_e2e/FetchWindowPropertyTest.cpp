// Seeded sequences of fetches through the driver on both devices: random
// sample rates, trigger delays (some leaving a residual below the board's
// delay step), reference positions and record counts; every reference point,
// offsets and counts inside, across and outside the record, in several fetch
// forms, of channel 0, channel 1 or both. Each window starts at the record's
// sample the reference point and offset name (the read pointer's per channel
// and record), is refused before the record (0xBFFA810F) and more than one
// past its last (0xBFFA810E), and ends at its last; a refused call delivers
// nothing and moves no read pointer; on the board model every sample is the
// record's sample at its index, on the simulated device the counts and
// statuses are checked. A read loop driven by VUSCOPE_ATTR_POINTS_DONE (read
// per channel, with VUSCOPE_ATTR_BACKLOG) reads every sample of every record
// once and ends, measurements of the records asked between its fetches
// (which move no read pointer). On software-triggered records whose edges
// came for some records only, fetches of several records with time-out 0
// deliver the records that came (the others none), with time-out 0.05 s fail
// where a record has not come; a failed call writes no sample, zeroes every
// count and information and moves no read pointer, so that once the other
// edges came a read from the read pointers delivers every sample not yet
// delivered.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "FetchWindowAttributes.h"
#include "NothingDelivered.h"
#include "SessionErrorText.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace fetch_window_driver_property {
namespace {

constexpr ViStatus kStartBeforeRecord = static_cast<ViStatus>(0xBFFA810Fu);
constexpr ViStatus kStartPastRecord = static_cast<ViStatus>(0xBFFA810Eu);
constexpr ViStatus kNegativeFromStart = static_cast<ViStatus>(0xBFFA8109u);
constexpr ViStatus kPositiveFromNow = static_cast<ViStatus>(0xBFFA810Au);
constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003u);
constexpr ViStatus kNoDataAvailable = static_cast<ViStatus>(0xBFFA4016u);
constexpr ViStatus kMeasurementRelativeTo = static_cast<ViStatus>(0xBFFA4017u);
constexpr ViInt32 kReadPointer = VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
constexpr ViInt32 kPretrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
constexpr ViInt32 kNow = VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW;
constexpr ViInt32 kStart = VUSCOPE_VAL_FETCH_RELATIVE_TO_START;
constexpr ViInt32 kTrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER;
constexpr ViInt16 kUnwritten = 0x5A5A;
constexpr ViReal64 kUnwrittenValue = -1234.5;
constexpr ViInt32 kSoftwareEdge = 2;

struct Acquisition {
    ViReal64 rate = 0.0;
    ViInt32 length = 0;
    ViReal64 position = 0.0;
    ViInt32 records = 1;
    ViReal64 delay = 0.0;
};

Acquisition randomAcquisition(std::mt19937& rng) {
    Acquisition a;
    static constexpr double kFactors[] = {1, 2, 4, 5, 8, 10, 100, 1000};
    const bool listed = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
    const double factor = listed ? kFactors[std::uniform_int_distribution<size_t>(0, 7)(rng)]
                                 : std::uniform_int_distribution<int>(3, 5000)(rng);
    a.rate = 1e9 / factor;
    a.length = std::uniform_int_distribution<ViInt32>(8, 2000)(rng);
    a.position = std::uniform_int_distribution<int>(0, 1)(rng) == 0
                     ? 50.0 * std::uniform_int_distribution<int>(0, 2)(rng)
                     : std::uniform_real_distribution<double>(0.0, 100.0)(rng);
    a.records = std::uniform_int_distribution<ViInt32>(1, 4)(rng);
    static constexpr double kResidual[] = {100e-9, 108e-9, 101e-9, 110e-9, 2.004e-6};
    switch (std::uniform_int_distribution<int>(0, 2)(rng)) {
        case 0:
            break;
        case 1:
            a.delay = kResidual[std::uniform_int_distribution<size_t>(0, 4)(rng)];
            if (a.rate < 250e6) a.delay *= factor;
            break;
        default:
            a.delay = std::uniform_real_distribution<double>(0.0, 2000.0)(rng) / a.rate;
            break;
    }
    return a;
}

class FetchWindowDriverProperty : public OnTestDevice {
  protected:
    // Initiates an acquisition of a; with the immediate trigger it waits
    // for its end, with the software trigger for no edge.
    void acquire(const Acquisition& a, bool software = false) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, "0,1", 10.0, 0.0,
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, a.rate, a.length, a.position,
                                                        a.records, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(software ? vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, a.delay)
                           : vuDavuv3710_ConfigureTriggerImmediate(vi),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, "", VUSCOPE_ATTR_TRIGGER_DELAY_TIME,
                                                   a.delay),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        if (!software) {
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
        }
        ViInt32 length = 0;
        ASSERT_EQ(vuDavuv3710_ActualRecordLength(vi, &length), 0) << errorText(vi);
        ASSERT_EQ(length, a.length);
    }
    void window(ViInt32 relativeTo, ViInt64 offset, ViInt64 first, ViInt64 records) {
        setFetchWindow(vi, relativeTo, offset, first, records);
    }
    // FetchBinary16 of the channels of list into waveforms of room samples
    // each, the outputs filled beforehand with what no fetch writes.
    ViStatus fetch16(const char* list, ViInt32 room, ViInt32 waveforms, std::vector<ViInt16>& codes,
                     std::vector<vu3710API_WaveformInfo>& infos, ViReal64 timeout = 5.0) {
        codes.assign(static_cast<size_t>(room) * static_cast<size_t>(waveforms), kUnwritten);
        infos.assign(static_cast<size_t>(waveforms), filledInfo());
        return vuDavuv3710_FetchBinary16(vi, list, timeout, room, codes.data(), infos.data());
    }
    // An information record as no call leaves it.
    static vu3710API_WaveformInfo filledInfo() {
        vu3710API_WaveformInfo filled{};
        filled.sampleCount = -7;
        filled.gain = 3.0;
        filled.relativeStartTime = 7.0;
        return filled;
    }
    // Every read pointer where positions (per record, then channel) say:
    // the points available of each channel and record from its pointer
    // (none in a record not yet acquired, from record acquired on).
    void expectPointers(const std::vector<ViInt64>& positions, ViInt32 length,
                        ViInt64 acquired = INT64_MAX) {
        for (size_t k = 0; k < positions.size(); ++k) {
            const ViInt64 record = static_cast<ViInt64>(k / 2);
            const std::string channel = std::to_string(k % 2);
            ASSERT_NO_FATAL_FAILURE(window(kReadPointer, 0, record, 1));
            const ViInt64 points = record < acquired ? length - positions[k] : 0;
            ASSERT_EQ(pointsDone(channel.c_str()), static_cast<double>(points))
                << "the read pointer of channel " << channel << " in record " << record;
        }
    }
    void sendEdges(ViInt32 edges) {
        for (ViInt32 e = 0; e < edges; ++e) {
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, kSoftwareEdge), 0) << errorText(vi);
        }
    }
    // A measurement of the loop's records between two of its fetches: on
    // a window of a reference point the measurements take (of all or some
    // samples), or on the read pointer, which they refuse.
    void measureBetweenFetches(std::mt19937& rng, const char* list, ViInt32 length,
                               ViInt32 waveforms);
    // The software-triggered records and their failing fetches.
    void runUntriggered(std::mt19937& rng, const Acquisition& a, const char* list,
                        const std::vector<ViInt32>& channels);
    // The channel's points available; its backlog reads the same.
    double pointsDone(const char* channel) {
        ViReal64 points = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, channel, VUSCOPE_ATTR_POINTS_DONE, &points),
                  0)
            << errorText(vi);
        ViReal64 backlog = -1.0;
        EXPECT_EQ(vuDavuv3710_GetAttributeViReal64(vi, channel, VUSCOPE_ATTR_BACKLOG, &backlog), 0)
            << errorText(vi);
        EXPECT_EQ(backlog, points) << "the backlog of channel " << channel;
        return points;
    }
    void runSequence(uint32_t seed);
};

ViInt64 windowStart(ViInt32 relativeTo, ViInt64 offset, ViInt64 length, ViInt64 pretrigger,
                    ViInt64 position) {
    switch (relativeTo) {
        case kTrigger: return pretrigger + offset;
        case kNow: return length + offset;
        case kReadPointer: return position + offset;
        default: return offset;
    }
}

void FetchWindowDriverProperty::runSequence(uint32_t seed) {
    const bool onBoard = GetParam().real;
    std::mt19937 rng(seed);
    const Acquisition a = randomAcquisition(rng);
    // The channels of the fetches: one or both (the single-waveform forms
    // take the list's first).
    static constexpr const char* kLists[] = {"0", "1", "0,1"};
    static const std::vector<std::vector<ViInt32>> kChannels = {{0}, {1}, {0, 1}};
    const size_t listIndex = std::uniform_int_distribution<size_t>(0, 2)(rng);
    const char* const list = kLists[listIndex];
    const std::vector<ViInt32>& channels = kChannels[listIndex];
    const std::string first = std::to_string(channels.front());
    const size_t c = channels.size();
    SCOPED_TRACE(testing::Message() << "seed " << seed << ": " << a.rate << " S/s, " << a.length
                                    << " samples at " << a.position << " %, " << a.records
                                    << " record(s), delay " << a.delay << " s, channels " << list);
    const auto pretrigger = static_cast<ViInt64>(
        std::min(std::trunc(a.position / 100.0 * a.length), static_cast<double>(a.length)));
    const size_t length = static_cast<size_t>(a.length);

    // The whole records of both channels from their first pretrigger sample.
    ASSERT_NO_FATAL_FAILURE(acquire(a));
    std::vector<ViInt16> whole;
    std::vector<vu3710API_WaveformInfo> infos;
    ASSERT_NO_FATAL_FAILURE(window(kPretrigger, 0, 0, -1));
    ASSERT_EQ(fetch16("0,1", a.length, 2 * a.records, whole, infos), 0) << errorText(vi);
    for (const vu3710API_WaveformInfo& info : infos) ASSERT_EQ(info.sampleCount, a.length);
    const auto sampleOf = [&](ViInt64 record, ViInt32 channel, ViInt64 index) {
        return whole[(static_cast<size_t>(record) * 2 + static_cast<size_t>(channel)) * length +
                     static_cast<size_t>(index)];
    };

    // A read loop driven by the points available, on a new acquisition (an
    // initiate sets the read pointers back): record by record, or every
    // record at once (the points are the first record's). Every channel of
    // the list has read as far, the other channel nothing.
    ASSERT_NO_FATAL_FAILURE(acquire(a));
    const ViInt32 step = std::uniform_int_distribution<ViInt32>(1, a.length + 3)(rng);
    const bool together = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    SCOPED_TRACE(testing::Message() << "read loop of " << step << " samples"
                                    << (together ? ", every record at once" : ""));
    for (ViInt64 r = 0; r < (together ? 1 : a.records); ++r) {
        const ViInt32 records = together ? a.records : 1;
        const auto waveforms = static_cast<ViInt32>(records * static_cast<ViInt32>(c));
        ASSERT_NO_FATAL_FAILURE(window(kReadPointer, 0, r, together ? -1 : 1));
        ViInt64 read = 0;
        int measured = 0;
        for (ViInt64 fetches = 0;; ++fetches) {
            const double points = pointsDone(first.c_str());
            ASSERT_EQ(points, static_cast<double>(a.length - read)) << "after " << read;
            for (const ViInt32 channel : {0, 1}) {
                const bool listed =
                    std::find(channels.begin(), channels.end(), channel) != channels.end();
                ASSERT_EQ(pointsDone(std::to_string(channel).c_str()),
                          static_cast<double>(listed ? a.length - read : a.length))
                    << "channel " << channel << " after " << read;
            }
            if (points == 0.0) break;
            ASSERT_LE(fetches, a.length + measured) << "the loop does not end";
            if (measured < 4 && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
                ++measured;
                // The next iteration's points show the pointers where they were.
                ASSERT_NO_FATAL_FAILURE(measureBetweenFetches(rng, list, a.length, waveforms));
                continue;
            }
            const auto want = static_cast<ViInt32>(std::min<double>(points, step));
            std::vector<ViInt16> codes;
            ASSERT_EQ(fetch16(list, want, waveforms, codes, infos), 0) << errorText(vi);
            for (ViInt32 w = 0; w < waveforms; ++w) {
                ASSERT_EQ(infos[static_cast<size_t>(w)].sampleCount, want) << "waveform " << w;
                if (!onBoard) continue;
                const ViInt32 channel = channels[static_cast<size_t>(w) % c];
                const ViInt64 record = r + w / static_cast<ViInt32>(c);
                for (ViInt32 i = 0; i < want; ++i) {
                    ASSERT_EQ(codes[static_cast<size_t>(w) * static_cast<size_t>(want) +
                                    static_cast<size_t>(i)],
                              sampleOf(record, channel, read + i))
                        << "waveform " << w << " sample " << read + i;
                }
            }
            read += want;
        }
    }

    // Random windows in three forms on a new acquisition, a failing call
    // among them now and then. The read position per record and channel:
    // after the last sample of the fetch that last gave some.
    ASSERT_NO_FATAL_FAILURE(acquire(a));
    std::vector<ViInt64> positions(static_cast<size_t>(a.records) * 2, 0);
    const auto position = [&](ViInt64 record, ViInt32 channel) -> ViInt64& {
        return positions[static_cast<size_t>(record) * 2 + static_cast<size_t>(channel)];
    };
    static constexpr ViInt32 kReferences[] = {kStart, kTrigger, kPretrigger, kNow, kReadPointer};
    for (int n = 0; n < 10; ++n) {
        const ViInt32 relativeTo = kReferences[std::uniform_int_distribution<size_t>(0, 4)(rng)];
        const int form = std::uniform_int_distribution<int>(0, 2)(rng);
        // FetchBinary16: the list, records from firstRecord; the single
        // forms the list's first channel: FetchWaveformFromOffset record 0,
        // FetchMultiBinary16Waveform its own.
        const ViInt64 firstRecord =
            form == 1 ? 0 : std::uniform_int_distribution<ViInt64>(0, a.records - 1)(rng);
        const ViInt64 many =
            form == 0 ? std::uniform_int_distribution<ViInt64>(1, a.records - firstRecord)(rng)
                      : 1;
        const size_t fetched = form == 0 ? c : 1;  // channels of the call
        ViInt64 sample = 0;
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
            case 0: sample = 0; break;
            case 1: sample = a.length; break;
            case 2: sample = -std::uniform_int_distribution<ViInt64>(1, 3)(rng); break;
            case 3: sample = a.length + std::uniform_int_distribution<ViInt64>(1, 3)(rng); break;
            default: sample = std::uniform_int_distribution<ViInt64>(0, a.length)(rng); break;
        }
        ViInt64 offset = sample - windowStart(relativeTo, 0, a.length, pretrigger,
                                              position(firstRecord, channels.front()));
        if (relativeTo == kReadPointer && many > 1) offset = 0;
        const ViInt32 room = std::uniform_int_distribution<ViInt32>(1, 2 * a.length + 2)(rng);
        SCOPED_TRACE(testing::Message() << "form " << form << ", relative to " << relativeTo
                                        << ", offset " << offset << ", " << room
                                        << " samples, records " << firstRecord << " + " << many);
        ASSERT_NO_FATAL_FAILURE(window(relativeTo, form == 0 ? offset : 0, firstRecord, many));
        ViInt32 expected = 0;
        if (relativeTo == kStart && offset < 0) expected = kNegativeFromStart;
        if (relativeTo == kNow && offset > 0) expected = kPositiveFromNow;
        const size_t waveforms = static_cast<size_t>(many) * fetched;
        std::vector<ViInt64> starts(waveforms);
        for (size_t w = 0; w < waveforms && expected == 0; ++w) {
            const ViInt64 record = firstRecord + static_cast<ViInt64>(w / fetched);
            starts[w] = windowStart(relativeTo, offset, a.length, pretrigger,
                                    position(record, channels[w % fetched]));
            if (starts[w] < 0) {
                expected = relativeTo == kReadPointer ? kNegativeFromStart : kStartBeforeRecord;
            } else if (starts[w] > a.length) {
                expected = kStartPastRecord;
            }
        }
        if (form == 0 && many == 1 && c == 1) {
            // The size of the measurement's waveform, asked before its fetch.
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                      room),
                      0);
            ViInt32 size = -1;
            const ViStatus sized =
                vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size);
            std::vector<ViReal64> values(static_cast<size_t>(room));
            vu3710API_WaveformInfo info{};
            const ViStatus measured = vuDavuv3710_FetchArrayMeasurement(
                vi, list, 5.0, VUSCOPE_VAL_NO_MEASUREMENT, room, values.data(), &info);
            EXPECT_EQ(sized, measured) << "the size asked before the fetch";
            if (sized == 0 && measured == 0) {
                EXPECT_EQ(size, info.sampleCount);
            }
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES,
                                                      -1),
                      0);
        }
        std::vector<ViInt16> codes;
        std::vector<ViReal64> volts;
        ViInt32 points = -1;
        ViReal64 x0 = 7.0, dx = 7.0, gain = 7.0, scale = 7.0;
        ViStatus code = 0;
        if (form == 0) {
            code = fetch16(list, room, static_cast<ViInt32>(waveforms), codes, infos);
        } else if (form == 1) {
            volts.assign(static_cast<size_t>(room), kUnwrittenValue);
            code = vuDavuv3710_FetchWaveformFromOffset(vi, first.c_str(), static_cast<ViInt32>(offset),
                                                       room, volts.data(), &points, &x0, &dx);
        } else {
            codes.assign(static_cast<size_t>(room), kUnwritten);
            code = vuDavuv3710_FetchMultiBinary16Waveform(
                vi, first.c_str(), static_cast<ViInt32>(firstRecord), static_cast<ViInt32>(offset),
                room, codes.data(), &points, &x0, &dx, &gain, &scale);
        }
        ASSERT_EQ(code, expected) << errorText(vi);
        if (expected != 0) {
            // A failed call delivers nothing: counts and information 0, no
            // sample written, no read pointer moved (the positions stay).
            if (form == 0) {
                expectNothingDelivered(codes, infos, kUnwritten);
            } else {
                EXPECT_EQ(points, 0);
                EXPECT_EQ(x0, 0.0);
                EXPECT_EQ(dx, 0.0);
                if (form == 2) {
                    EXPECT_EQ(gain, 0.0);
                    EXPECT_EQ(scale, 0.0);
                }
                EXPECT_TRUE(std::all_of(codes.begin(), codes.end(),
                                        [](ViInt16 v) { return v == kUnwritten; }));
                EXPECT_TRUE(std::all_of(volts.begin(), volts.end(),
                                        [](ViReal64 v) { return v == kUnwrittenValue; }));
            }
            ASSERT_NO_FATAL_FAILURE(expectPointers(positions, a.length));
            continue;
        }
        for (size_t w = 0; w < waveforms; ++w) {
            const ViInt64 record = firstRecord + static_cast<ViInt64>(w / fetched);
            const ViInt32 channel = channels[w % fetched];
            const ViInt64 count = std::min<ViInt64>(std::min<ViInt64>(room, a.length),
                                                    a.length - starts[w]);
            const ViInt32 delivered = form == 0 ? infos[w].sampleCount : points;
            ASSERT_EQ(delivered, count) << "waveform " << w;
            if (count > 0) position(record, channel) = starts[w] + count;
            if (!onBoard || form == 1) continue;
            for (ViInt64 i = 0; i < count; ++i) {
                ASSERT_EQ(codes[w * static_cast<size_t>(room) + static_cast<size_t>(i)],
                          sampleOf(record, channel, starts[w] + i))
                    << "waveform " << w << " sample " << i;
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectPointers(positions, a.length));
    }
    ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);

    ASSERT_NO_FATAL_FAILURE(runUntriggered(rng, a, list, channels));
}

void FetchWindowDriverProperty::measureBetweenFetches(std::mt19937& rng, const char* list,
                                                      ViInt32 length, ViInt32 waveforms) {
    const int what = std::uniform_int_distribution<int>(0, 3)(rng);
    const bool refused = what == 3;
    const ViInt64 samples = std::uniform_int_distribution<int>(0, 1)(rng) == 0
                                ? -1
                                : std::uniform_int_distribution<ViInt64>(2, length + 5)(rng);
    const ViInt64 count = samples < 0 ? length : std::min<ViInt64>(samples, length);
    const ViInt32 relativeTo = refused                                              ? kReadPointer
                               : std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? kPretrigger
                                                                                    : kStart;
    SCOPED_TRACE(testing::Message() << "measurement " << what << " of " << samples
                                    << " samples relative to " << relativeTo);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, relativeTo),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, samples),
              0)
        << errorText(vi);
    const auto n = static_cast<size_t>(waveforms);
    std::vector<ViReal64> values(n * static_cast<size_t>(length), kUnwrittenValue);
    std::vector<vu3710API_WaveformInfo> infos(n, filledInfo());
    const ViStatus expected = refused ? kMeasurementRelativeTo : 0;
    if (what == 0) {
        EXPECT_EQ(
            vuDavuv3710_FetchMeasurement(vi, list, 5.0, VUSCOPE_VAL_VOLTAGE_MAX, values.data()),
            expected)
            << errorText(vi);
    } else if (what == 2) {
        ViInt32 size = -1;
        EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_NO_MEASUREMENT, &size), expected)
            << errorText(vi);
        EXPECT_EQ(size, count);
    } else {
        const ViStatus code = vuDavuv3710_FetchArrayMeasurement(
            vi, list, 5.0, VUSCOPE_VAL_NO_MEASUREMENT, length, values.data(), infos.data());
        EXPECT_EQ(code, expected) << errorText(vi);
        for (const vu3710API_WaveformInfo& info : infos) {
            EXPECT_EQ(info.sampleCount, refused ? 0 : count);
            if (refused) {
                EXPECT_EQ(info.gain, 0.0);
                EXPECT_EQ(info.relativeStartTime, 0.0);
            }
        }
        if (refused) {
            EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](ViReal64 v) {
                return v == kUnwrittenValue;
            })) << "a refused measurement wrote values";
        }
    }
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, kReadPointer),
              0)
        << errorText(vi);
    ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, -1), 0)
        << errorText(vi);
}

void FetchWindowDriverProperty::runUntriggered(std::mt19937& rng, const Acquisition& a,
                                               const char* list,
                                               const std::vector<ViInt32>& channels) {
    const bool onBoard = GetParam().real;
    Acquisition s = a;
    s.records = std::max<ViInt32>(a.records, 2);
    const ViInt32 edges = std::uniform_int_distribution<ViInt32>(1, s.records - 1)(rng);
    SCOPED_TRACE(testing::Message()
                 << s.records << " software-triggered records, " << edges << " edge(s) sent");
    const size_t c = channels.size();
    const auto pretrigger = static_cast<ViInt64>(
        std::min(std::trunc(s.position / 100.0 * s.length), static_cast<double>(s.length)));
    ASSERT_NO_FATAL_FAILURE(acquire(s, true));
    ASSERT_NO_FATAL_FAILURE(sendEdges(edges));
    ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, edges));
    std::vector<ViInt64> positions(static_cast<size_t>(s.records) * 2, 0);
    // What each successful fetch delivered, checked against the whole
    // records at the end: record, channel, first sample, samples.
    struct Delivered {
        ViInt64 record;
        ViInt32 channel;
        ViInt64 start;
        std::vector<ViInt16> samples;
    };
    std::vector<Delivered> delivered;
    static constexpr ViInt32 kReferences[] = {kStart, kTrigger, kPretrigger, kNow, kReadPointer};
    for (int n = 0; n < 4; ++n) {
        const ViInt32 relativeTo = kReferences[std::uniform_int_distribution<size_t>(0, 4)(rng)];
        const ViInt64 firstRecord = std::uniform_int_distribution<ViInt64>(0, s.records - 1)(rng);
        const bool toLast = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
        const ViInt64 many =
            toLast ? s.records - firstRecord
                   : std::uniform_int_distribution<ViInt64>(1, s.records - firstRecord)(rng);
        // A start inside every record (the read pointer's own).
        const ViInt64 sample = std::uniform_int_distribution<ViInt64>(0, s.length)(rng);
        const ViInt64 offset = relativeTo == kReadPointer
                                   ? 0
                                   : sample - windowStart(relativeTo, 0, s.length, pretrigger, 0);
        const ViReal64 timeout = std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 0.0 : 0.05;
        const ViInt32 room = std::uniform_int_distribution<ViInt32>(1, s.length + 2)(rng);
        SCOPED_TRACE(testing::Message()
                     << "fetch " << n << ": relative to " << relativeTo << ", offset " << offset
                     << ", " << room << " samples, records " << firstRecord << " + "
                     << (toLast ? "-1" : std::to_string(many)) << ", time-out " << timeout << " s");
        ASSERT_NO_FATAL_FAILURE(window(relativeTo, offset, firstRecord, toLast ? -1 : many));
        // A record not yet triggered: time-out 0 leaves it out (a fetch of
        // none such fails), a time-out fails the whole fetch.
        const ViInt64 lastRecord = firstRecord + many - 1;
        const ViStatus expected = timeout > 0.0 && lastRecord >= edges ? kMaxTimeExceeded
                                  : firstRecord >= edges               ? kNoDataAvailable
                                                                       : 0;
        const size_t waveforms = static_cast<size_t>(many) * c;
        std::vector<ViInt16> codes;
        std::vector<vu3710API_WaveformInfo> infos;
        const ViStatus code =
            fetch16(list, room, static_cast<ViInt32>(waveforms), codes, infos, timeout);
        ASSERT_EQ(code, expected) << errorText(vi);
        if (expected != 0) {
            expectNothingDelivered(codes, infos, kUnwritten);
        } else {
            for (size_t w = 0; w < waveforms; ++w) {
                const ViInt64 record = firstRecord + static_cast<ViInt64>(w / c);
                const ViInt32 channel = channels[w % c];
                ViInt64& at =
                    positions[static_cast<size_t>(record) * 2 + static_cast<size_t>(channel)];
                const ViInt64 start = windowStart(relativeTo, offset, s.length, pretrigger, at);
                const ViInt64 count =
                    record >= edges ? 0 : std::min<ViInt64>(room, s.length - start);
                ASSERT_EQ(infos[w].sampleCount, count) << "waveform " << w;
                if (count == 0) continue;
                at = start + count;
                const auto from =
                    codes.begin() + static_cast<ptrdiff_t>(w * static_cast<size_t>(room));
                delivered.push_back(
                    {record, channel, start, std::vector<ViInt16>(from, from + count)});
            }
        }
        ASSERT_NO_FATAL_FAILURE(expectPointers(positions, s.length, edges));
    }
    // The other edges: a read from the read pointers delivers the rest.
    ASSERT_NO_FATAL_FAILURE(sendEdges(s.records - edges));
    ASSERT_NO_FATAL_FAILURE(window(kReadPointer, 0, 0, -1));
    std::vector<ViInt16> codes;
    std::vector<vu3710API_WaveformInfo> infos;
    const auto waveforms = static_cast<ViInt32>(static_cast<size_t>(s.records) * c);
    ASSERT_EQ(fetch16(list, s.length, waveforms, codes, infos), 0) << errorText(vi);
    for (size_t w = 0; w < static_cast<size_t>(waveforms); ++w) {
        const auto record = static_cast<ViInt64>(w / c);
        const ViInt32 channel = channels[w % c];
        const ViInt64 at =
            positions[static_cast<size_t>(record) * 2 + static_cast<size_t>(channel)];
        ASSERT_EQ(infos[w].sampleCount, s.length - at) << "the rest of waveform " << w;
        const auto from = codes.begin() + static_cast<ptrdiff_t>(w * static_cast<size_t>(s.length));
        delivered.push_back(
            {record, channel, at, std::vector<ViInt16>(from, from + (s.length - at))});
    }
    // On the board model every delivered sample is the record's at its index.
    if (onBoard) {
        const size_t length = static_cast<size_t>(s.length);
        std::vector<ViInt16> whole;
        ASSERT_NO_FATAL_FAILURE(window(kPretrigger, 0, 0, -1));
        ASSERT_EQ(fetch16("0,1", s.length, 2 * s.records, whole, infos), 0) << errorText(vi);
        for (const Delivered& d : delivered) {
            const size_t base =
                (static_cast<size_t>(d.record) * 2 + static_cast<size_t>(d.channel)) * length;
            for (size_t i = 0; i < d.samples.size(); ++i) {
                ASSERT_EQ(d.samples[i], whole[base + static_cast<size_t>(d.start) + i])
                    << "record " << d.record << ", channel " << d.channel << ", sample "
                    << d.start + static_cast<ViInt64>(i);
            }
        }
    }
    ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
}

TEST_P(FetchWindowDriverProperty, SeededSequences) {
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        ASSERT_NO_FATAL_FAILURE(runSequence(seed));
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, FetchWindowDriverProperty,
                         testing::Values(kSimulatedDevice, kBoardModelDevice), testDeviceName);

}  // namespace
}  // namespace fetch_window_driver_property
