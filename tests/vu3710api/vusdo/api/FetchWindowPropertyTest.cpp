// Seeded sequences of fetches through the exported device functions, on the
// board model and on the simulated device: random sample rates, trigger
// delays (those that leave a residual below the board's delay step among
// them), reference positions, record counts, reference points, offsets and
// counts inside, across and outside the record. Every fetch gives the window
// one rule names: its start counted from the record's first sample (the
// reference point's sample plus the offset, the read pointer's position per
// channel and record), refused before the record (0xBFFA810F) and more than
// one past its last (0xBFFA810E), cut at its last. On the board model every
// delivered sample is the record's sample at its index; on the simulated
// device (new noise at every fetch) the counts, statuses and first x. A read
// loop driven by the points available reads every sample of every record
// once and ends, fetches that keep the read pointers (a measurement's)
// between its fetches. After every fetch each channel's read pointer in
// each record is where the fetches that succeeded left it. On
// software-triggered records whose edges came for some records only,
// fetches of several records with time-out 0 deliver the records that came
// (the others none), with a time-out fail where a record has not come; a
// failed fetch writes no sample, zeroes every count and information and
// moves no read pointer, so that once the other edges came a read from the
// read pointers delivers every sample not yet delivered; a window a record
// refuses whatever its trigger is refused before any record is waited for.
// The points available of a channel not enabled are refused as its fetch.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "vu3710API.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/rocout/RoCoStandIn.h"
#include "vu3710api/vu3710API/hardware/RecordingUmbraParts.h"
#include "vu3710api/vu3710API/hardware/UmbraHardwareTestRig.h"
#include "vu3710api_exports/ExportTesting.h"
#include "vufpgamodel/AcquisitionModel.h"
#include "vuumbraconfig/ModelKinds.h"

namespace fetch_window_property {
namespace {

using export_test::lastError;

constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr int32_t kPointsDone = 1150082;
constexpr int32_t kRecordsDone = 1150083;
constexpr int32_t kBacklog = 1150084;
constexpr int32_t kStartBeforeRecord = static_cast<int32_t>(0xBFFA810Fu);
constexpr int32_t kStartPastRecord = static_cast<int32_t>(0xBFFA810Eu);
constexpr int32_t kNegativeFromStart = static_cast<int32_t>(0xBFFA8109u);
constexpr int32_t kPositiveFromNow = static_cast<int32_t>(0xBFFA810Au);
constexpr int32_t kTimedOut = static_cast<int32_t>(0xBFFA8117u);
constexpr int32_t kRecordTimestampsMissing = static_cast<int32_t>(0xBFFA2003u);
constexpr int32_t kNoDataAvailable = static_cast<int32_t>(0xBFFA4016u);
constexpr int32_t kChannelNotEnabled = static_cast<int32_t>(0xBFFA2004u);
// While true, fetches leave every read pointer (as a measurement's fetch).
constexpr int32_t kFetchKeepsReadPointers = 1150517;
constexpr int32_t kReadPointer = VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
constexpr int32_t kPretrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
constexpr int32_t kNow = VUSCOPE_VAL_FETCH_RELATIVE_TO_NOW;
constexpr int32_t kStart = VUSCOPE_VAL_FETCH_RELATIVE_TO_START;
constexpr int32_t kTrigger = VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER;
constexpr int16_t kUnwritten = 0x5A5A;

vu3710API::UmbraHardwareParts realPartsButSync(vutest::umbra::RecordingParts& fakes) {
    vu3710API::UmbraHardwareParts parts = vu3710API::installedUmbraHardwareParts();
    parts.makeSync = fakes.installed().makeSync;
    return parts;
}

// One acquisition's settings.
struct Acquisition {
    double rate = 0.0;
    int64_t length = 0;
    double position = 0.0;
    int64_t records = 1;
    double delay = 0.0;
};

// One record of 1000 samples at 250 MS/s, the trigger in its middle.
Acquisition thousandSamples() {
    Acquisition a;
    a.rate = 250e6;
    a.length = 1000;
    a.position = 50.0;
    return a;
}

std::ostream& operator<<(std::ostream& out, const Acquisition& a) {
    return out << a.rate << " S/s, " << a.length << " samples at " << a.position << " %, "
               << a.records << " record(s), delay " << a.delay << " s";
}

// The result of one fetch: status, and per waveform (record-major, the
// selected channels in order) the 16-bit samples written and the info.
struct Fetched {
    int32_t code = 0;
    std::vector<std::vector<int16_t>> data;
    std::vector<vu3710API_WaveformInfo> infos;
};

// A failed fetch delivered nothing: every count and information 0, no
// sample written.
void expectNothingDelivered(const Fetched& f) {
    for (size_t w = 0; w < f.infos.size(); ++w) {
        EXPECT_EQ(f.infos[w].sampleCount, 0) << "a failed fetch reports samples";
        EXPECT_EQ(f.infos[w].gain, 0.0) << "a failed fetch reports a gain";
        EXPECT_EQ(f.infos[w].relativeStartTime, 0.0) << "a failed fetch reports a time";
        EXPECT_TRUE(std::all_of(f.data[w].begin(), f.data[w].end(), [](int16_t v) {
            return v == kUnwritten;
        })) << "a failed fetch wrote samples";
    }
}

class Session {
  public:
    explicit Session(unsigned long handle) : handle_(handle) {}

    void set32(int32_t id, int32_t value) {
        ASSERT_EQ(vu3710API_SetAttributeInt32(handle_, nullptr, id, value, nullptr), 0)
            << lastError(handle_);
    }
    void set64(int32_t id, int64_t value) {
        ASSERT_EQ(vu3710API_SetAttributeInt64(handle_, nullptr, id, value, nullptr), 0)
            << lastError(handle_);
    }
    void setDouble(int32_t id, double value) {
        ASSERT_EQ(vu3710API_SetAttributeDouble(handle_, nullptr, id, value, nullptr), 0)
            << lastError(handle_);
    }
    // The channels enabled (both by default), the given ones fetch-selected.
    void acquire(const Acquisition& a, const std::vector<int>& selected,
                 int32_t trigger = VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE,
                 const std::vector<int>& enabled = {0, 1}) {
        for (const int channel : {0, 1}) {
            const std::string name = std::to_string(channel);
            const bool on = std::find(enabled.begin(), enabled.end(), channel) != enabled.end();
            ASSERT_EQ(vu3710API_SetAttributeBoolean(handle_, name.c_str(),
                                                    VUSCOPE_ATTR_CHANNEL_ENABLED, on, nullptr),
                      0)
                << lastError(handle_);
            const bool chosen =
                std::find(selected.begin(), selected.end(), channel) != selected.end();
            ASSERT_EQ(vu3710API_SetAttributeBoolean(handle_, name.c_str(),
                                                    VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, chosen,
                                                    nullptr),
                      0)
                << lastError(handle_);
        }
        ASSERT_NO_FATAL_FAILURE(set64(VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, a.length));
        ASSERT_NO_FATAL_FAILURE(set64(VUSCOPE_ATTR_HORZ_NUM_RECORDS, a.records));
        ASSERT_NO_FATAL_FAILURE(setDouble(VUSCOPE_ATTR_HORZ_RECORD_REF_POSITION, a.position));
        ASSERT_NO_FATAL_FAILURE(setDouble(VUSCOPE_ATTR_MIN_SAMPLE_RATE, a.rate));
        ASSERT_NO_FATAL_FAILURE(setDouble(VUSCOPE_ATTR_TRIGGER_DELAY_TIME, a.delay));
        ASSERT_NO_FATAL_FAILURE(set32(VUSCOPE_ATTR_TRIGGER_TYPE, trigger));
        ASSERT_EQ(vu3710API_Commit(handle_, nullptr), 0) << lastError(handle_);
        ASSERT_EQ(vu3710API_Initiate(handle_, nullptr), 0) << lastError(handle_);
        int64_t length = 0;
        ASSERT_EQ(vu3710API_GetAttributeInt64(handle_, nullptr, VUSCOPE_ATTR_HORZ_RECORD_LENGTH,
                                              &length, nullptr),
                  0);
        ASSERT_EQ(length, a.length);
    }
    // A fetch of records [first, first + records) (records -1: to the last)
    // of channels channels, requested samples from offset after relativeTo,
    // as 16-bit codes into buffers of room samples.
    Fetched fetch(int32_t relativeTo, int64_t offset, int64_t requested, int64_t first,
                  int64_t records, size_t waveforms, int64_t room, double timeout = 5.0) {
        set32(VUSCOPE_ATTR_FETCH_DATA_TYPE, VUSCOPE_VAL_FETCH_DATA_TYPE_INT16);
        set32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, relativeTo);
        set64(VUSCOPE_ATTR_FETCH_OFFSET, offset);
        set64(VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, requested);
        set64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, first);
        set64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, records);
        Fetched f;
        f.data.assign(waveforms, std::vector<int16_t>(static_cast<size_t>(room), kUnwritten));
        f.infos.assign(waveforms, vu3710API_WaveformInfo{});
        for (vu3710API_WaveformInfo& info : f.infos) {
            info.sampleCount = -7;
            info.gain = 3.0;
            info.relativeStartTime = 7.0;
        }
        std::vector<void*> buffers;
        std::vector<vu3710API_WaveformInfo*> infos;
        for (size_t k = 0; k < waveforms; ++k) {
            buffers.push_back(f.data[k].data());
            infos.push_back(&f.infos[k]);
        }
        f.code = vu3710API_Fetch(handle_, buffers.data(), infos.data(), timeout, nullptr);
        return f;
    }
    // The points available of the lowest fetch-selected channel (channel
    // nullptr), or of the channel named; the backlog reads the same.
    double pointsDone(const char* channel = nullptr) {
        double points = -1.0;
        EXPECT_EQ(vu3710API_GetAttributeDouble(handle_, channel, kPointsDone, &points, nullptr), 0)
            << lastError(handle_);
        double backlog = -1.0;
        EXPECT_EQ(vu3710API_GetAttributeDouble(handle_, channel, kBacklog, &backlog, nullptr), 0)
            << lastError(handle_);
        EXPECT_EQ(backlog, points) << "the backlog";
        return points;
    }
    // Every read pointer where positions (per record, then the channels
    // selected) say: each channel's points available in each record from
    // its pointer (a channel not selected has read nothing; a record not
    // yet acquired, from record acquired on, has no points).
    void expectPointers(const std::vector<int64_t>& positions, const std::vector<int>& channels,
                        int64_t length, int64_t acquired = INT64_MAX) {
        const size_t c = channels.size();
        ASSERT_NO_FATAL_FAILURE(set32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, kReadPointer));
        ASSERT_NO_FATAL_FAILURE(set64(VUSCOPE_ATTR_FETCH_OFFSET, 0));
        ASSERT_NO_FATAL_FAILURE(set64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1));
        for (size_t r = 0; r < positions.size() / c; ++r) {
            ASSERT_NO_FATAL_FAILURE(
                set64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, static_cast<int64_t>(r)));
            for (const int channel : {0, 1}) {
                SCOPED_TRACE(testing::Message() << "channel " << channel << " in record " << r);
                const auto at = std::find(channels.begin(), channels.end(), channel);
                const int64_t read =
                    at == channels.end()
                        ? 0
                        : positions[r * c + static_cast<size_t>(at - channels.begin())];
                const int64_t points = static_cast<int64_t>(r) < acquired ? length - read : 0;
                ASSERT_EQ(pointsDone(std::to_string(channel).c_str()), static_cast<double>(points))
                    << "the read pointer of channel " << channel << " in record " << r;
            }
        }
    }
    void keepReadPointers(bool keep) {
        ASSERT_EQ(
            vu3710API_SetAttributeBoolean(handle_, nullptr, kFetchKeepsReadPointers, keep, nullptr),
            0)
            << lastError(handle_);
    }
    void sendEdges(int64_t edges) {
        for (int64_t e = 0; e < edges; ++e) {
            ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle_, 2, nullptr), 0)
                << lastError(handle_);
        }
    }
    // Waits until count records of the acquisition are acquired.
    void awaitRecords(int64_t count) {
        for (int tries = 0; tries < 5000; ++tries) {
            int64_t done = 0;
            ASSERT_EQ(vu3710API_GetAttributeInt64(handle_, nullptr, kRecordsDone, &done, nullptr),
                      0)
                << lastError(handle_);
            if (done >= count) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        FAIL() << "the acquisition did not come to " << count << " records";
    }
    void abort() { ASSERT_EQ(vu3710API_Abort(handle_, nullptr), 0) << lastError(handle_); }
    std::string error() const { return lastError(handle_); }

  private:
    unsigned long handle_;
};

class FetchWindowProperty : public vutest::umbra::BoardRig {
  protected:
    void SetUp() override {
        BoardRig::SetUp();
        parts = std::make_unique<vu3710API::UmbraHardwarePartsOverride>(realPartsButSync(fakes));
        ASSERT_TRUE(routeControl.available());
        ASSERT_EQ(vu3710API_OpenSession("PXI1Slot2", "RIO0", "Dev1", "umbra.lvbitx", false,
                                        kProductCode, &handle, 3, nullptr),
                  0)
            << lastError(0);
    }
    void TearDown() override {
        if (handle != 0) {
            EXPECT_EQ(vu3710API_CloseSession(handle, nullptr), 0);
        }
        handle = 0;
        vu3710API_clearLastError(0);
        parts.reset();
        BoardRig::TearDown();
    }

    // A random acquisition: every sample rate (the board's 1 GS/s divided by
    // a whole factor), delays anywhere in their range up to a few thousand
    // samples (and those that leave a residual at 1 GS/s and 500 MS/s).
    static Acquisition randomAcquisition(std::mt19937& rng) {
        Acquisition a;
        const int kind = std::uniform_int_distribution<int>(0, 5)(rng);
        static constexpr double kFactors[] = {1, 2, 4, 5, 8, 10, 100, 1000};
        const double factor =
            kind < 4 ? kFactors[std::uniform_int_distribution<size_t>(0, 7)(rng)]
                     : std::uniform_int_distribution<int>(3, 5000)(rng);
        a.rate = 1e9 / factor;
        a.length = std::uniform_int_distribution<int64_t>(8, 2500)(rng);
        static constexpr double kPositions[] = {0.0, 50.0, 100.0, 10.0};
        a.position = std::uniform_int_distribution<int>(0, 1)(rng) == 0
                         ? kPositions[std::uniform_int_distribution<size_t>(0, 3)(rng)]
                         : std::uniform_real_distribution<double>(0.0, 100.0)(rng);
        a.records = std::uniform_int_distribution<int64_t>(1, 4)(rng);
        static constexpr double kResidual[] = {100e-9, 108e-9, 101e-9, 110e-9, 2.004e-6, 96e-9};
        switch (std::uniform_int_distribution<int>(0, 3)(rng)) {
            case 0:
                a.delay = 0.0;
                break;
            case 1:
            case 2:
                a.delay = kResidual[std::uniform_int_distribution<size_t>(0, 5)(rng)];
                if (a.rate < 250e6) a.delay *= factor;  // still a handful of samples
                break;
            default:
                a.delay = std::uniform_real_distribution<double>(0.0, 3000.0)(rng) / a.rate;
                break;
        }
        return a;
    }

    // The whole records (record-major, then channel) as a fetch of each
    // relative to its first pretrigger sample gives them; on the board model
    // they are checked to be the model's samples of the record, from its
    // first pretrigger sample moved by whole samples (what a residual delay
    // does).
    void wholeRecords(Session& s, const Acquisition& a, const std::vector<int>& channels,
                      bool onBoard, std::vector<std::vector<int16_t>>& records,
                      std::vector<double>& firstX) {
        records.clear();
        firstX.clear();
        const vufpgamodel::AcquisitionModel& model = board().acquisition();
        for (int64_t r = 0; r < a.records; ++r) {
            const Fetched f = s.fetch(kPretrigger, 0, -1, r, 1, channels.size(), a.length + 1);
            ASSERT_EQ(f.code, 0) << s.error();
            for (size_t k = 0; k < channels.size(); ++k) {
                ASSERT_EQ(f.infos[k].sampleCount, a.length);
                records.push_back(f.data[k]);
                records.back().resize(static_cast<size_t>(a.length));
                firstX.push_back(f.infos[k].relativeStartTime);
                if (!onBoard) continue;
                const uint64_t first = model.triggerSample() - model.settings().pretrigger;
                bool found = false;
                for (uint64_t shift = 0; shift < 16 && !found; ++shift) {
                    found = true;
                    for (int64_t i = 0; i < a.length && found; ++i) {
                        found = records.back()[static_cast<size_t>(i)] ==
                                static_cast<int16_t>(model.expectedWord(
                                    static_cast<uint64_t>(r), first + shift + static_cast<uint64_t>(i),
                                    static_cast<uint32_t>(channels[k])));
                    }
                    if (found && a.delay == 0.0) {
                        EXPECT_EQ(shift, 0u);
                    }
                }
                ASSERT_TRUE(found) << "record " << r << " is not a run of the model's samples";
            }
        }
    }

    // One seeded sequence on one device.
    void runSequence(uint32_t seed, bool onBoard, unsigned long session);
    // Its software-triggered records, some of whose edges come late.
    void runUntriggered(std::mt19937& rng, const Acquisition& a, const std::vector<int>& channels,
                        bool onBoard, unsigned long session);

    rocout_test::StandIn routeControl;
    vutest::umbra::RecordingParts fakes;
    std::unique_ptr<vu3710API::UmbraHardwarePartsOverride> parts;
    unsigned long handle = 0;
};

// The record's sample the window of a fetch starts at, from the reference
// point and offset (READ_POINTER: from the channel's position in the record).
int64_t windowStart(int32_t relativeTo, int64_t offset, int64_t length, int64_t pretrigger,
                    int64_t position) {
    switch (relativeTo) {
        case kTrigger: return pretrigger + offset;
        case kNow: return length + offset;
        case kReadPointer: return position + offset;
        default: return offset;
    }
}

void FetchWindowProperty::runSequence(uint32_t seed, bool onBoard, unsigned long session) {
    std::mt19937 rng(seed);
    const Acquisition a = randomAcquisition(rng);
    SCOPED_TRACE(testing::Message() << (onBoard ? "board model" : "simulated device") << ", seed "
                                    << seed << ": " << a);
    Session s(session);
    const int selection = std::uniform_int_distribution<int>(0, 2)(rng);
    const std::vector<int> channels = selection == 0   ? std::vector<int>{0}
                                      : selection == 1 ? std::vector<int>{1}
                                                       : std::vector<int>{0, 1};
    const size_t c = channels.size();
    const auto pretrigger = static_cast<int64_t>(
        std::min<double>(std::trunc(a.position / 100.0 * static_cast<double>(a.length)),
                         static_cast<double>(a.length)));
    const double dt = 1.0 / a.rate;
    // The simulated device draws a record's phase (under a sample) anew
    // whenever a fetch turns to another record.
    const double tolerance = onBoard ? 1e-3 * dt : 1.001 * dt;
    std::vector<std::vector<int16_t>> records;
    std::vector<double> firstX;

    // The records, then a read loop driven by the points available on a new
    // acquisition (every fetch leaves the read pointer after its last
    // sample; an initiate sets them all back): one record per fetch, or
    // every record at once (the count is the first record's).
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, channels));
    ASSERT_NO_FATAL_FAILURE(wholeRecords(s, a, channels, onBoard, records, firstX));
    ASSERT_NO_FATAL_FAILURE(s.abort());
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, channels));
    const int64_t step = std::uniform_int_distribution<int64_t>(1, a.length + 3)(rng);
    const bool together = std::uniform_int_distribution<int>(0, 1)(rng) == 1;
    SCOPED_TRACE(testing::Message() << "read loop of " << step << " samples, "
                                    << (together ? "every record at once" : "record by record"));
    for (int64_t r = 0; r < (together ? 1 : a.records); ++r) {
        const int64_t count = together ? a.records : 1;
        const size_t waveforms = static_cast<size_t>(count) * c;
        ASSERT_NO_FATAL_FAILURE(s.set64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, r));
        ASSERT_NO_FATAL_FAILURE(s.set64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, together ? -1 : 1));
        ASSERT_NO_FATAL_FAILURE(s.set32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, kReadPointer));
        ASSERT_NO_FATAL_FAILURE(s.set64(VUSCOPE_ATTR_FETCH_OFFSET, 0));
        int64_t read = 0;
        int kept = 0;
        for (int fetches = 0;; ++fetches) {
            const double points = s.pointsDone();
            ASSERT_EQ(points, static_cast<double>(a.length - read)) << "after " << read;
            // Every selected channel has read as far; the others nothing.
            for (const int channel : {0, 1}) {
                const bool chosen = std::find(channels.begin(), channels.end(), channel) !=
                                    channels.end();
                ASSERT_EQ(s.pointsDone(std::to_string(channel).c_str()),
                          static_cast<double>(chosen ? a.length - read : a.length))
                    << "channel " << channel << " after " << read;
            }
            if (points == 0.0) break;
            ASSERT_LE(fetches, a.length + kept) << "the loop does not end";
            if (kept < 4 && std::uniform_int_distribution<int>(0, 2)(rng) == 0) {
                // A measurement's fetch of the loop's records, whole or in
                // part from the first sample: the next points show the read
                // pointers where they were.
                ++kept;
                const int64_t some = std::uniform_int_distribution<int64_t>(1, a.length)(rng);
                ASSERT_NO_FATAL_FAILURE(s.keepReadPointers(true));
                const Fetched f =
                    s.fetch(kPretrigger, 0, some, r, together ? -1 : 1, waveforms, some + 1);
                ASSERT_NO_FATAL_FAILURE(s.keepReadPointers(false));
                ASSERT_EQ(f.code, 0) << s.error();
                for (size_t w = 0; w < waveforms; ++w) {
                    ASSERT_EQ(f.infos[w].sampleCount, some) << "waveform " << w;
                    if (!onBoard) continue;
                    const size_t whole = static_cast<size_t>(r) * c + w;
                    for (int64_t i = 0; i < some; ++i) {
                        ASSERT_EQ(f.data[w][static_cast<size_t>(i)],
                                  records[whole][static_cast<size_t>(i)])
                            << "waveform " << w << " sample " << i;
                    }
                }
                ASSERT_NO_FATAL_FAILURE(s.set32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, kReadPointer));
                continue;
            }
            const int64_t want = std::min<int64_t>(static_cast<int64_t>(points), step);
            const Fetched f =
                s.fetch(kReadPointer, 0, want, r, together ? -1 : 1, waveforms, want + 1);
            ASSERT_EQ(f.code, 0) << s.error();
            for (size_t w = 0; w < waveforms; ++w) {
                ASSERT_EQ(f.infos[w].sampleCount, want) << "waveform " << w;
                const size_t whole = static_cast<size_t>(r) * c + w;
                EXPECT_NEAR(f.infos[w].relativeStartTime,
                            firstX[whole] + static_cast<double>(read) * dt, tolerance);
                if (!onBoard) continue;
                for (int64_t i = 0; i < want; ++i) {
                    ASSERT_EQ(f.data[w][static_cast<size_t>(i)],
                              records[whole][static_cast<size_t>(read + i)])
                        << "waveform " << w << " sample " << read + i;
                }
            }
            read += want;
        }
    }
    ASSERT_NO_FATAL_FAILURE(s.abort());

    // Random windows on a new acquisition (the read pointers start again),
    // every record acquired (the points of each are asked).
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, channels));
    ASSERT_NO_FATAL_FAILURE(s.awaitRecords(a.records));
    // The read position per channel and record: after the last sample of
    // the fetch that last gave samples of it.
    std::vector<int64_t> positions(static_cast<size_t>(a.records) * c, 0);
    static constexpr int32_t kReferences[] = {kStart, kTrigger, kPretrigger, kNow, kReadPointer};
    for (int n = 0; n < 12; ++n) {
        const int32_t relativeTo = kReferences[std::uniform_int_distribution<size_t>(0, 4)(rng)];
        const int64_t first = std::uniform_int_distribution<int64_t>(0, a.records - 1)(rng);
        const int64_t many = std::uniform_int_distribution<int64_t>(1, a.records - first)(rng);
        const bool toLast = many == a.records - first && std::uniform_int_distribution<int>(0, 1)(rng);
        // The sample the window starts at: inside, at the edges, outside.
        int64_t sample = 0;
        switch (std::uniform_int_distribution<int>(0, 5)(rng)) {
            case 0: sample = 0; break;
            case 1: sample = a.length; break;
            case 2: sample = std::uniform_int_distribution<int64_t>(-3, -1)(rng); break;
            case 3: sample = a.length + std::uniform_int_distribution<int64_t>(1, 3)(rng); break;
            default: sample = std::uniform_int_distribution<int64_t>(0, a.length)(rng); break;
        }
        int64_t offset = sample - windowStart(relativeTo, 0, a.length, pretrigger, 0);
        if (relativeTo == kReadPointer) {
            // From the first record's position: inside every record's.
            const int64_t at = positions[static_cast<size_t>(first) * c];
            offset = many == 1 ? sample - at : 0;
        }
        static constexpr int64_t kCounts[] = {-1, 1, 0};
        const int64_t requested =
            std::uniform_int_distribution<int>(0, 1)(rng) == 0
                ? kCounts[std::uniform_int_distribution<size_t>(0, 2)(rng)]
                : std::uniform_int_distribution<int64_t>(1, 2 * a.length + 2)(rng);
        const size_t waveforms = static_cast<size_t>(many) * c;
        SCOPED_TRACE(testing::Message() << "fetch " << n << ": relative to " << relativeTo
                                        << ", offset " << offset << ", " << requested
                                        << " samples, records " << first << " + " << many);
        const Fetched f = s.fetch(relativeTo, offset, requested, first, toLast ? -1 : many,
                                  waveforms, 2 * a.length + 3);
        // The refusal of the first waveform that has one, else the windows.
        int32_t expected = 0;
        if (relativeTo == kStart && offset < 0) expected = kNegativeFromStart;
        if (relativeTo == kNow && offset > 0) expected = kPositiveFromNow;
        std::vector<int64_t> starts(waveforms);
        for (size_t w = 0; w < waveforms && expected == 0; ++w) {
            const size_t whole = static_cast<size_t>(first) * c + w;
            starts[w] = windowStart(relativeTo, offset, a.length, pretrigger, positions[whole]);
            if (starts[w] < 0) {
                expected = relativeTo == kReadPointer ? kNegativeFromStart : kStartBeforeRecord;
            } else if (starts[w] > a.length) {
                expected = kStartPastRecord;
            }
        }
        ASSERT_EQ(f.code, expected) << s.error();
        if (expected != 0) {
            // A refused fetch delivers nothing and moves no read pointer
            // (positions, checked by the fetches that follow, stay).
            expectNothingDelivered(f);
            ASSERT_NO_FATAL_FAILURE(s.expectPointers(positions, channels, a.length));
            continue;
        }
        const int64_t want = requested < 0 ? a.length : std::min(requested, a.length);
        for (size_t w = 0; w < waveforms; ++w) {
            const size_t whole = static_cast<size_t>(first) * c + w;
            const int64_t count = std::min(want, a.length - starts[w]);
            SCOPED_TRACE(testing::Message() << "waveform " << w << " from sample " << starts[w]);
            ASSERT_EQ(f.infos[w].sampleCount, count);
            if (count > 0) {
                EXPECT_NEAR(f.infos[w].relativeStartTime,
                            firstX[whole] + static_cast<double>(starts[w]) * dt, tolerance);
            }
            if (count > 0) positions[whole] = starts[w] + count;
            // A fetch relative to the trigger counts from the record's
            // sample at the pretrigger count: the reference trigger to whole
            // samples, whose exact time lies within a sample and a half.
            if (relativeTo == kTrigger && count > 0) {
                EXPECT_LE(std::abs(f.infos[w].relativeStartTime - static_cast<double>(offset) * dt),
                          1.5 * dt + 1e-9)
                    << "the trigger-relative sample's time";
            }
            if (!onBoard) continue;
            EXPECT_EQ(f.data[w][static_cast<size_t>(count)], kUnwritten);
            for (int64_t i = 0; i < count; ++i) {
                ASSERT_EQ(f.data[w][static_cast<size_t>(i)],
                          records[whole][static_cast<size_t>(starts[w] + i)])
                    << "sample " << i;
            }
        }
        // The points available of the fetch's first record and first
        // channel: what a fetch of every sample from its start would give;
        // for a start before the record 0 or the fetch's refusal.
        if (relativeTo == kReadPointer || (relativeTo != kNow && offset >= 0) ||
            (relativeTo == kNow && offset <= 0)) {
            const int64_t from = windowStart(relativeTo, offset, a.length, pretrigger,
                                             positions[static_cast<size_t>(first) * c]);
            if (from >= 0 && from <= a.length) {
                EXPECT_EQ(s.pointsDone(), static_cast<double>(a.length - from))
                    << "points available";
            } else if (from < 0) {
                double points = -1.0;
                const int32_t code =
                    vu3710API_GetAttributeDouble(session, nullptr, kPointsDone, &points, nullptr);
                if (code == 0) {
                    EXPECT_EQ(points, 0.0) << "points available before the record";
                } else {
                    EXPECT_EQ(code,
                              relativeTo == kReadPointer ? kNegativeFromStart : kStartBeforeRecord)
                        << "points available before the record";
                }
            }
        }
        ASSERT_NO_FATAL_FAILURE(s.expectPointers(positions, channels, a.length));
    }
    ASSERT_NO_FATAL_FAILURE(s.abort());

    // Software-triggered records on every other seed (their time-outs take
    // the program's time).
    if (seed % 2 == 1) {
        ASSERT_NO_FATAL_FAILURE(runUntriggered(rng, a, channels, onBoard, session));
    }
}

void FetchWindowProperty::runUntriggered(std::mt19937& rng, const Acquisition& a,
                                         const std::vector<int>& channels, bool onBoard,
                                         unsigned long session) {
    Session s(session);
    Acquisition soft = a;
    soft.records = std::max<int64_t>(a.records, 2);
    const int64_t edges = std::uniform_int_distribution<int64_t>(1, soft.records - 1)(rng);
    SCOPED_TRACE(testing::Message()
                 << soft.records << " software-triggered records, " << edges << " edge(s) sent");
    const size_t c = channels.size();
    const auto pretrigger = static_cast<int64_t>(
        std::min<double>(std::trunc(soft.position / 100.0 * static_cast<double>(soft.length)),
                         static_cast<double>(soft.length)));
    ASSERT_NO_FATAL_FAILURE(s.acquire(soft, channels, VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE));
    ASSERT_NO_FATAL_FAILURE(s.sendEdges(edges));
    ASSERT_NO_FATAL_FAILURE(s.awaitRecords(edges));
    std::vector<int64_t> positions(static_cast<size_t>(soft.records) * c, 0);
    // What each successful fetch delivered, checked against the whole
    // records at the end: the waveform (record, then channel), first
    // sample, samples.
    struct Delivered {
        size_t whole;
        int64_t start;
        std::vector<int16_t> samples;
    };
    std::vector<Delivered> delivered;
    static constexpr int32_t kReferences[] = {kStart, kTrigger, kPretrigger, kNow, kReadPointer};
    for (int n = 0; n < 4; ++n) {
        const int32_t relativeTo = kReferences[std::uniform_int_distribution<size_t>(0, 4)(rng)];
        const int64_t first = std::uniform_int_distribution<int64_t>(0, soft.records - 1)(rng);
        const bool toLast = std::uniform_int_distribution<int>(0, 2)(rng) != 0;
        const int64_t many =
            toLast ? soft.records - first
                   : std::uniform_int_distribution<int64_t>(1, soft.records - first)(rng);
        // A start inside every record (the read pointer's own).
        const int64_t sample = std::uniform_int_distribution<int64_t>(0, soft.length)(rng);
        const int64_t offset =
            relativeTo == kReadPointer
                ? 0
                : sample - windowStart(relativeTo, 0, soft.length, pretrigger, 0);
        const int64_t requested =
            std::uniform_int_distribution<int>(0, 2)(rng) == 0
                ? -1
                : std::uniform_int_distribution<int64_t>(1, soft.length + 2)(rng);
        const double timeout = std::uniform_int_distribution<int>(0, 1)(rng) == 0 ? 0.0 : 0.05;
        SCOPED_TRACE(testing::Message()
                     << "fetch " << n << ": relative to " << relativeTo << ", offset " << offset
                     << ", " << requested << " samples, records " << first << " + "
                     << (toLast ? "-1" : std::to_string(many)) << ", time-out " << timeout << " s");
        const size_t waveforms = static_cast<size_t>(many) * c;
        const Fetched f = s.fetch(relativeTo, offset, requested, first, toLast ? -1 : many,
                                  waveforms, soft.length + 3, timeout);
        // A record not yet triggered: time-out 0 leaves it out (a fetch of
        // none such fails), a time-out fails the whole fetch.
        const int32_t expected = timeout > 0.0 && first + many > edges ? kTimedOut
                                 : first >= edges                      ? kNoDataAvailable
                                                                       : 0;
        if (expected == kTimedOut && onBoard &&
            (relativeTo == kPretrigger || relativeTo == kTrigger)) {
            // A trigger-relative fetch on the board whose trigger did not
            // come may fail for want of the record's timestamps instead.
            EXPECT_TRUE(f.code == kTimedOut || f.code == kRecordTimestampsMissing)
                << f.code << ": " << s.error();
        } else {
            ASSERT_EQ(f.code, expected) << s.error();
        }
        if (expected != 0) {
            expectNothingDelivered(f);
        } else {
            const int64_t want = requested < 0 ? soft.length : std::min(requested, soft.length);
            for (size_t w = 0; w < waveforms; ++w) {
                const size_t whole = static_cast<size_t>(first) * c + w;
                const int64_t record = first + static_cast<int64_t>(w / c);
                const int64_t start =
                    windowStart(relativeTo, offset, soft.length, pretrigger, positions[whole]);
                const int64_t count = record >= edges ? 0 : std::min(want, soft.length - start);
                ASSERT_EQ(f.infos[w].sampleCount, count) << "waveform " << w;
                EXPECT_EQ(f.data[w][static_cast<size_t>(count)], kUnwritten) << "waveform " << w;
                if (count == 0) continue;
                positions[whole] = start + count;
                delivered.push_back(
                    {whole, start,
                     std::vector<int16_t>(f.data[w].begin(), f.data[w].begin() + count)});
            }
        }
        ASSERT_NO_FATAL_FAILURE(s.expectPointers(positions, channels, soft.length, edges));
    }
    // The other edges: a read from the read pointers delivers the rest.
    ASSERT_NO_FATAL_FAILURE(s.sendEdges(soft.records - edges));
    const Fetched rest = s.fetch(kReadPointer, 0, -1, 0, -1, positions.size(), soft.length + 1);
    ASSERT_EQ(rest.code, 0) << s.error();
    for (size_t w = 0; w < positions.size(); ++w) {
        const int64_t count = soft.length - positions[w];
        ASSERT_EQ(rest.infos[w].sampleCount, count) << "the rest of waveform " << w;
        delivered.push_back(
            {w, positions[w],
             std::vector<int16_t>(rest.data[w].begin(), rest.data[w].begin() + count)});
    }
    // On the board model every delivered sample is the record's at its index.
    if (onBoard) {
        const Fetched whole = s.fetch(kPretrigger, 0, -1, 0, -1, positions.size(), soft.length + 1);
        ASSERT_EQ(whole.code, 0) << s.error();
        for (const Delivered& d : delivered) {
            for (size_t i = 0; i < d.samples.size(); ++i) {
                ASSERT_EQ(d.samples[i], whole.data[d.whole][static_cast<size_t>(d.start) + i])
                    << "waveform " << d.whole << ", sample " << d.start + static_cast<int64_t>(i);
            }
        }
    }
    ASSERT_NO_FATAL_FAILURE(s.abort());
}

// A fetch of the most recent samples with time-out 0 while the record still
// waits for its trigger has no start timestamp: it fails (0xBFFA4016) with a
// count of 0 and leaves the read pointer, so that once the trigger came a
// fetch relative to it reads the record from its first sample.
TEST_F(FetchWindowProperty, AFailedFetchReportsNoSamplesAndMovesNoReadPointer) {
    Session s(handle);
    Acquisition a = thousandSamples();
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}, VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE));
    const Fetched waiting = s.fetch(kNow, -10, 10, 0, 1, 1, 11, 0.0);
    EXPECT_EQ(waiting.code, kNoDataAvailable) << s.error();
    EXPECT_LE(waiting.infos[0].sampleCount, 0);
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, 2, nullptr), 0) << s.error();
    const Fetched record = s.fetch(kPretrigger, 0, -1, 0, 1, 1, a.length + 1);
    ASSERT_EQ(record.code, 0) << s.error();
    ASSERT_NO_FATAL_FAILURE(s.abort());
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}, VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE));
    ASSERT_EQ(s.fetch(kNow, -10, 10, 0, 1, 1, 11, 0.0).code, kNoDataAvailable) << s.error();
    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(handle, 2, nullptr), 0) << s.error();
    const Fetched walked = s.fetch(kReadPointer, 0, -1, 0, 1, 1, a.length + 1);
    ASSERT_EQ(walked.code, 0) << s.error();
    ASSERT_EQ(walked.infos[0].sampleCount, a.length);
    EXPECT_EQ(walked.data[0], record.data[0]);
    ASSERT_NO_FATAL_FAILURE(s.abort());
}

// Three software-triggered records, one edge sent: a fetch of the three
// delivers the record that came (time-out 0: the record awaiting its trigger
// left out, status 0) or fails (a time-out) with every count 0, no sample
// written and no read pointer moved; after the other edges it delivers all.
TEST_F(FetchWindowProperty, AFetchOfSeveralRecordsIsAllOrNothingOnBothDevices) {
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    Acquisition a = thousandSamples();
    a.records = 3;
    const struct {
        int32_t relativeTo;
        int64_t offset;
    } selectors[] = {
        {kStart, 0}, {kReadPointer, 0}, {kPretrigger, 0}, {kTrigger, -500}, {kNow, -1000}};
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        Session s(session);
        for (const auto& selector : selectors) {
            for (const double timeout : {0.0, 0.05}) {
                SCOPED_TRACE(testing::Message() << (onBoard ? "board model" : "simulated device")
                                                << ", relative to " << selector.relativeTo
                                                << ", time-out " << timeout << " s");
                ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}, VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE));
                ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(session, 2, nullptr), 0) << s.error();
                int64_t done = 0;
                for (int tries = 0; tries < 5000 && done < 1; ++tries) {
                    ASSERT_EQ(vu3710API_GetAttributeInt64(session, nullptr,
                                                          kRecordsDone, &done,
                                                          nullptr),
                              0)
                        << s.error();
                    if (done < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ASSERT_GE(done, 1) << "record 0 was not acquired";
                const Fetched first =
                    s.fetch(selector.relativeTo, selector.offset, -1, 0, -1, 3, 1001, timeout);
                if (timeout == 0.0) {
                    ASSERT_EQ(first.code, 0) << s.error();
                    EXPECT_EQ(first.infos[0].sampleCount, 1000);
                    EXPECT_EQ(first.infos[1].sampleCount, 0);
                    EXPECT_EQ(first.infos[2].sampleCount, 0);
                } else {
                    ASSERT_EQ(first.code, kTimedOut) << s.error();
                    for (size_t w = 0; w < 3; ++w) {
                        EXPECT_EQ(first.infos[w].sampleCount, 0) << "waveform " << w;
                        EXPECT_EQ(first.data[w], std::vector<int16_t>(1001, kUnwritten))
                            << "waveform " << w;
                    }
                }
                ASSERT_NO_FATAL_FAILURE(s.set32(VUSCOPE_ATTR_FETCH_RELATIVE_TO, kReadPointer));
                ASSERT_NO_FATAL_FAILURE(s.set64(VUSCOPE_ATTR_FETCH_OFFSET, 0));
                EXPECT_EQ(s.pointsDone(), first.code == 0 ? 0.0 : 1000.0) << "record 0";
                for (int edge = 0; edge < 2; ++edge) {
                    ASSERT_EQ(vu3710API_SendSoftwareTriggerEdge(session, 2, nullptr), 0)
                        << s.error();
                }
                const Fetched retry =
                    s.fetch(selector.relativeTo, selector.offset, -1, 0, -1, 3, 1001, 5.0);
                ASSERT_EQ(retry.code, 0) << s.error();
                const bool readBefore = first.code == 0 && selector.relativeTo == kReadPointer;
                EXPECT_EQ(retry.infos[0].sampleCount, readBefore ? 0 : 1000);
                EXPECT_EQ(retry.infos[1].sampleCount, 1000);
                EXPECT_EQ(retry.infos[2].sampleCount, 1000);
                ASSERT_NO_FATAL_FAILURE(s.abort());
            }
        }
    }
}

// Three software-triggered records, one edge sent, a time-out far longer
// than the fetch may take: a window a record refuses whatever its trigger
// (an offset before or past the record from the start, the pretrigger
// sample or the trigger; a start from the read pointer past what record 0
// read) is refused with the window's code before any record is waited for,
// delivering nothing and moving no read pointer.
TEST_F(FetchWindowProperty, AWindowARecordRefusesIsRefusedBeforeAnyWait) {
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    constexpr double kTimeout = 3.0;
    Acquisition a = thousandSamples();
    a.records = 3;
    const struct {
        const char* what;
        int32_t relativeTo;
        int64_t offset;
        bool recordZeroRead;
        int32_t code;
    } rows[] = {
        {"pretrigger +1001", kPretrigger, 1001, false, kStartPastRecord},
        {"pretrigger -1", kPretrigger, -1, false, kStartBeforeRecord},
        {"trigger -501", kTrigger, -501, false, kStartBeforeRecord},
        {"start +1001", kStart, 1001, false, kStartPastRecord},
        {"start -1", kStart, -1, false, kNegativeFromStart},
        {"read pointer +1 after record 0 was read", kReadPointer, 1, true, kStartPastRecord},
    };
    for (const bool onBoard : {true, false}) {
        const unsigned long session = onBoard ? handle : simulated.handle;
        Session s(session);
        for (const auto& row : rows) {
            SCOPED_TRACE(testing::Message() << (onBoard ? "board model" : "simulated device")
                                            << ", " << row.what);
            ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}, VUSCOPE_VAL_TRIGGER_TYPE_SOFTWARE));
            ASSERT_NO_FATAL_FAILURE(s.sendEdges(1));
            ASSERT_NO_FATAL_FAILURE(s.awaitRecords(1));
            if (row.recordZeroRead) {
                ASSERT_EQ(s.fetch(kReadPointer, 0, -1, 0, 1, 1, 1000).code, 0) << s.error();
            }
            const auto start = std::chrono::steady_clock::now();
            const Fetched refused =
                s.fetch(row.relativeTo, row.offset, -1, 0, -1, 3, 1001, kTimeout);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            EXPECT_EQ(refused.code, row.code) << s.error();
            EXPECT_LT(took.count(), kTimeout / 2) << "the fetch waited for a trigger";
            expectNothingDelivered(refused);
            // Once the other records came, every sample a read from the read
            // pointers has not delivered is there to read.
            ASSERT_NO_FATAL_FAILURE(s.sendEdges(2));
            const Fetched rest = s.fetch(kReadPointer, 0, -1, 0, -1, 3, 1001, 5.0);
            ASSERT_EQ(rest.code, 0) << s.error();
            EXPECT_EQ(rest.infos[0].sampleCount, row.recordZeroRead ? 0 : 1000);
            EXPECT_EQ(rest.infos[1].sampleCount, 1000);
            EXPECT_EQ(rest.infos[2].sampleCount, 1000);
            ASSERT_NO_FATAL_FAILURE(s.abort());
        }
    }
}

// Each channel reads from its own read pointer, also in a fetch of both;
// the points available answer under a channel's name for that channel,
// without one for the lowest fetch-selected channel, 0 with none selected.
TEST_F(FetchWindowProperty, EachChannelReadsFromItsOwnPointerOnBothDevices) {
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    Acquisition a = thousandSamples();
    for (const bool onBoard : {true, false}) {
        SCOPED_TRACE(onBoard ? "board model" : "simulated device");
        const unsigned long session = onBoard ? handle : simulated.handle;
        Session s(session);
        ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0, 1}));
        const Fetched whole = s.fetch(kPretrigger, 0, -1, 0, 1, 2, 1000);
        ASSERT_EQ(whole.code, 0) << s.error();
        ASSERT_NO_FATAL_FAILURE(s.abort());
        ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}));
        ASSERT_EQ(s.fetch(kReadPointer, 0, 300, 0, 1, 1, 300).code, 0) << s.error();
        const auto points = [&](const char* channel) {
            double value = -1.0;
            EXPECT_EQ(vu3710API_GetAttributeDouble(session, channel, kPointsDone, &value, nullptr),
                      0)
                << s.error();
            return value;
        };
        EXPECT_EQ(points(nullptr), 700.0);
        EXPECT_EQ(points("0"), 700.0);
        EXPECT_EQ(points("1"), 1000.0);
        for (const int channel : {0, 1}) {
            ASSERT_EQ(vu3710API_SetAttributeBoolean(session, std::to_string(channel).c_str(),
                                                    VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                    channel == 1, nullptr),
                      0);
        }
        EXPECT_EQ(points(nullptr), 1000.0);
        ASSERT_EQ(s.fetch(kReadPointer, 0, 100, 0, 1, 1, 100).code, 0) << s.error();
        EXPECT_EQ(points(nullptr), 900.0);
        ASSERT_EQ(vu3710API_SetAttributeBoolean(session, "1", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                false, nullptr),
                  0);
        EXPECT_EQ(points(nullptr), 0.0);
        EXPECT_EQ(points("0"), 700.0);
        ASSERT_EQ(vu3710API_SetAttributeBoolean(session, "0", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                true, nullptr),
                  0);
        ASSERT_EQ(vu3710API_SetAttributeBoolean(session, "1", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                true, nullptr),
                  0);
        const Fetched both = s.fetch(kReadPointer, 0, 50, 0, 1, 2, 50);
        ASSERT_EQ(both.code, 0) << s.error();
        const int64_t starts[] = {300, 100};
        const double dt = 1.0 / a.rate;
        for (size_t k = 0; k < 2; ++k) {
            ASSERT_EQ(both.infos[k].sampleCount, 50) << "channel " << k;
            EXPECT_NEAR(both.infos[k].relativeStartTime,
                        whole.infos[k].relativeStartTime + static_cast<double>(starts[k]) * dt,
                        onBoard ? 1e-3 * dt : 1.001 * dt)
                << "channel " << k;
            if (!onBoard) continue;
            for (size_t i = 0; i < 50; ++i) {
                ASSERT_EQ(both.data[k][i], whole.data[k][static_cast<size_t>(starts[k]) + i])
                    << "channel " << k << " sample " << i;
            }
        }
        EXPECT_EQ(points("0"), 650.0);
        EXPECT_EQ(points("1"), 850.0);
        ASSERT_NO_FATAL_FAILURE(s.abort());
    }
}

// Under the name of a channel that is not enabled in the acquisition the
// points available are refused as a fetch selecting it is (0xBFFA2004);
// without a name they count the lowest fetch-selected channel.
TEST_F(FetchWindowProperty, PointsDoneOfAChannelNotEnabledIsRefusedAsItsFetch) {
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    for (const bool onBoard : {true, false}) {
        SCOPED_TRACE(onBoard ? "board model" : "simulated device");
        const unsigned long session = onBoard ? handle : simulated.handle;
        Session s(session);
        ASSERT_NO_FATAL_FAILURE(
            s.acquire(thousandSamples(), {1}, VUSCOPE_VAL_TRIGGER_TYPE_IMMEDIATE, {1}));
        ASSERT_EQ(s.fetch(kReadPointer, 0, 250, 0, 1, 1, 250).code, 0) << s.error();
        for (const int32_t attribute : {kPointsDone, kBacklog}) {
            SCOPED_TRACE(attribute);
            double value = -1.0;
            EXPECT_EQ(vu3710API_GetAttributeDouble(session, "0", attribute, &value, nullptr),
                      kChannelNotEnabled);
            for (const char* channel : {"1", static_cast<const char*>(nullptr)}) {
                value = -1.0;
                EXPECT_EQ(vu3710API_GetAttributeDouble(session, channel, attribute, &value,
                                                       nullptr),
                          0)
                    << s.error();
                EXPECT_EQ(value, 750.0) << (channel == nullptr ? "no name" : channel);
            }
        }
        ASSERT_EQ(vu3710API_SetAttributeBoolean(session, "0", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED,
                                                true, nullptr),
                  0);
        EXPECT_EQ(s.fetch(kReadPointer, 0, 250, 0, 1, 2, 250).code, kChannelNotEnabled);
        ASSERT_NO_FATAL_FAILURE(s.abort());
    }
}

// Where the fetch refuses its start, the points available refuse it with the
// fetch's own code: negative offsets from the start of the record.
TEST_F(FetchWindowProperty, PointsDoneRefusesAStartWithTheFetchsCode) {
    Session s(handle);
    Acquisition a = thousandSamples();
    ASSERT_NO_FATAL_FAILURE(s.acquire(a, {0}));
    for (const int64_t offset : {-1, -2, -999, -4001}) {
        SCOPED_TRACE(offset);
        const Fetched f = s.fetch(kStart, offset, -1, 0, 1, 1, 1001);
        EXPECT_EQ(f.code, kNegativeFromStart) << s.error();
        double points = -1.0;
        EXPECT_EQ(vu3710API_GetAttributeDouble(handle, nullptr, kPointsDone, &points, nullptr),
                  kNegativeFromStart);
    }
    ASSERT_NO_FATAL_FAILURE(s.abort());
}

TEST_F(FetchWindowProperty, SeededSequencesOnBothDevices) {
    export_test::Simulated simulated;
    ASSERT_EQ(simulated.code, 0) << simulated.text;
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        for (const bool onBoard : {true, false}) {
            ASSERT_NO_FATAL_FAILURE(runSequence(seed, onBoard, onBoard ? handle : simulated.handle));
        }
    }
}

}  // namespace
}  // namespace fetch_window_property
