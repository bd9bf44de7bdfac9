// A property of what a program does with the waveform measurements through
// the driver, on both channels: seeded sequences of acquisitions of 1 to 4
// records, moves of the fetch position (FETCH_NUM_RECORDS 1, -1 or k from
// FETCH_RECORD_NUMBER), changes of the window (FETCH_MEAS_NUM_SAMPLES,
// FETCH_OFFSET, FETCH_RELATIVE_TO), processing steps added to and cleared
// from either channel between two requests of one acquisition (two-channel
// steps among them, some reading the other channel's running average), clears
// of one id and of all (the average a two-channel step reads among them), requests of the array
// average, both accumulated histograms, the statistics of two scalars, the
// scalars themselves and the processed record (some asked twice), the sizes
// of a request asked at another window and then at the window set, and
// before an acquisition's first request (each the size the request delivers
// there), requests of one record or of several, of one channel or of "0,1"
// and "1,0", that fail (a window past the record, one of no sample, records
// not yet triggered, a later record not triggered in time, channel 1 not
// enabled or refusing its step; one record failing on a step of its own, on
// the values or on its measurement's settings; an initiate refused: the
// outputs stay as they were, nothing held
// or current changes, as a clear and a request of every record that mostly
// follow show), initiates refused while an acquisition runs (one whose
// records but the last are triggered: a record requested before the refusal
// and again after it enters once, a clear after it keeps the current
// record), configuration calls between two requests (another range of
// a channel discards the acquisition, a request is refused until the next;
// calls of the values in force keep it) and resets (the session's results are then those of a newly opened
// one).
//
// Every request is kept with what the rule says it holds, and checked once
// the sequence ends: a running result (histogram hits and bins, the average,
// the statistics' count, mean, minimum and maximum) against a plain model in
// which each acquired record enters once, as last measured, and answers what
// is held right after it entered (a request asked again, each of its
// waveforms, among them), and a clear keeps the channel's current record
// alone; every other result against a reference session given the same
// settings and steps before an acquisition of the same settings (which measures each setting in
// turn: the last one measured in a session of its own gives the same). A running step (the average
// or a histogram, the last of its channel) holds what the model holds of the records the steps
// before it give. A two-channel step reading the other channel's average makes that average take
// the record first; its reference is a session of its own whose average is fed, one acquisition
// each, the records the model says it held before, then takes the record requested. The board
// model's records are fixed, so there every value is checked; the simulated device draws new noise
// at every fetch, so there only what does not depend on it: statuses, lengths (the average's that
// of the shortest record it holds), the hits (every sample lies within the histograms) and the
// statistics' counts. A failure names the seed, the operation and the request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "RunningRecordsModel.h"
#include "TestDevices.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace runningspanproperty {
namespace {

constexpr ViInt32 kSamples = 1000;
constexpr ViInt32 kMaxRecords = 4;
// The record's first 100 samples come before the trigger, so that the three
// reference points of a measurement's window differ.
constexpr ViReal64 kReferencePercent = 10.0;
const ViReal64 kOffsets[2][3] = {{0.0, 0.5, 1.0}, {-0.5, 0.25, 0.75}};
const ViReal64 kRanges[2] = {10.0, 5.0};
constexpr ViStatus kStartPastRecord = static_cast<ViStatus>(0xBFFA810Eu);
constexpr ViStatus kNoSamples = static_cast<ViStatus>(0xBFFA2002u);
constexpr ViStatus kMaxTimeExceeded = static_cast<ViStatus>(0xBFFA2003u);
constexpr ViStatus kMeasurementRelativeTo = static_cast<ViStatus>(0xBFFA4017u);
constexpr ViStatus kChannelNotEnabled = static_cast<ViStatus>(0xBFFA2001u);
constexpr ViStatus kNotInitiated = static_cast<ViStatus>(0xBFFA402Au);
constexpr ViStatus kExceedsMemory = static_cast<ViStatus>(0xBFFA4003u);
constexpr ViStatus kAlreadyRunning = static_cast<ViStatus>(0xBFFA4009u);
constexpr ViReal64 kUnwrittenValue = -1234.5;

// What a request may ask for.
enum Kind {
    Average,
    VoltageHistogram,
    TimeHistogram,
    StatsMax,
    StatsRms,
    ScalarMax,
    ScalarRms,
    Processed,
    kKinds
};
constexpr int kRunning = 5;  // the kinds before it accumulate
const ViInt32 kFunction[kKinds] = {VUSCOPE_VAL_ARRAY_AVERAGE,  VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                   VUSCOPE_VAL_TIME_HISTOGRAM, VUSCOPE_VAL_VOLTAGE_MAX,
                                   VUSCOPE_VAL_VOLTAGE_RMS,    VUSCOPE_VAL_VOLTAGE_MAX,
                                   VUSCOPE_VAL_VOLTAGE_RMS,    VUSCOPE_VAL_NO_MEASUREMENT};
// The running set a kind adds to (a scalar enters its statistics).
constexpr int runningOf(int kind) {
    return kind == ScalarMax ? StatsMax : kind == ScalarRms ? StatsRms : kind;
}

const ViInt32 kOneChannelSteps[] = {VUSCOPE_VAL_ARRAY_GAIN, VUSCOPE_VAL_ARRAY_OFFSET};
const ViInt32 kTwoChannelSteps[] = {VUSCOPE_VAL_MULTIPLY_CHANNELS, VUSCOPE_VAL_ADD_CHANNELS,
                                    VUSCOPE_VAL_SUBTRACT_CHANNELS};
// A running measurement as a step, the last of its channel: the kind it is.
int runningStep(const std::vector<ViInt32>& steps) {
    if (steps.empty()) return -1;
    for (const int kind : {Average, VoltageHistogram, TimeHistogram})
        if (steps.back() == kFunction[kind]) return kind;
    return -1;
}
bool twoChannel(const std::vector<ViInt32>& steps) {
    return std::any_of(steps.begin(), steps.end(), [](ViInt32 s) {
        return std::find(std::begin(kTwoChannelSteps), std::end(kTwoChannelSteps), s) !=
               std::end(kTwoChannelSteps);
    });
}
// Channel c's two-channel step reads the other channel's running average.
bool readsAverage(const std::vector<ViInt32> (&steps)[2], int c) {
    return twoChannel(steps[c]) && runningStep(steps[1 - c]) == Average;
}

// Everything a record's measurement depends on: the acquisition's settings,
// the window and both channels' steps.
struct Setting {
    int offsetIndex = 0;
    int rangeIndex[2] = {0, 0};  // each channel's of kRanges
    ViInt32 records = 1;
    ViInt64 samples = -1, offset = 0;
    ViInt32 relativeTo = VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER;
    std::vector<ViInt32> steps[2];
    auto tie() const {
        return std::tie(offsetIndex, rangeIndex[0], rangeIndex[1], records, samples, offset,
                        relativeTo, steps[0], steps[1]);
    }
    bool operator<(const Setting& o) const { return tie() < o.tie(); }
};

// One record of one setting, as a channel measures it.
struct Input {
    int setting;
    int64_t record;
    int situation = -1;  // where the channel's two-channel step reads the other channel's average
    bool operator<(const Input& o) const {
        return std::tie(setting, record, situation) < std::tie(o.setting, o.record, o.situation);
    }
};

// A channel's record under a two-channel step that reads the other
// channel's running average: the records that average held before it took
// the same record, in the order they entered.
struct Situation {
    int setting = 0;
    int channel = 0;
    int64_t record = 0;
    std::vector<Input> before;
    auto tie() const { return std::tie(setting, channel, record, before); }
    bool operator<(const Situation& o) const { return tie() < o.tie(); }
};

// What the reference session gives for a setting, per channel and kind: the
// status and each record's own result.
struct Reference {
    ViStatus status[2][kKinds] = {};
    std::vector<std::vector<double>> arrays[2]
                                           [3];  // processed record, then each histogram's own hits
    std::vector<vu3710API_WaveformInfo> infos[2][3];
    std::vector<double> scalars[2][2];  // maximum, RMS
};

using Running = runningrecordsmodel::Running<Input>;

// A request as made, with what the model says each waveform holds.
struct Request {
    std::string where;
    int kind = 0;
    int channel = 0;  // 2: both, each record's waveform of channel 0 then of channel 1
    ViStatus status = 0;
    std::vector<Input> inputs;             // each waveform's record
    std::vector<int> channels;             // and channel
    int step = -1;                         // the running step whose result the request gives
    int beforeStep = -1;                   // the setting of the steps before it
    std::vector<std::vector<Input>> held;  // each waveform's running set after its record
    std::vector<std::vector<double>> arrays;
    std::vector<vu3710API_WaveformInfo> infos;
    std::vector<double> value, mean, min, max;
    std::vector<ViInt32> count;
};

// A size asked apart from the requests (of one waveform), with the setting
// whose window it was asked at.
struct SizeQuestion {
    std::string where;
    int setting = 0;
    int kind = 0;
    int channel = 0;
    int64_t record = 0;
    ViStatus status = 0;
    ViInt32 size = 0;
};

// A case: a device and the seeds of its sequences (the cases spread over
// the program's shards).
struct SpanCase {
    TestDevice device;
    uint32_t seeds[2];
};

std::string spanCaseName(const testing::TestParamInfo<SpanCase>& info) {
    return std::string(info.param.device.name) + "_Seeds" + std::to_string(info.param.seeds[0]) +
           "And" + std::to_string(info.param.seeds[1]);
}

void PrintTo(const SpanCase& c, std::ostream* out) {
    *out << c.device.name << ", seeds " << c.seeds[0] << " and " << c.seeds[1];
}

class RunningSpanProperty : public testing::TestWithParam<SpanCase> {
  protected:
    ViSession vi = VI_NULL;
    const TestDevice& device() const { return GetParam().device; }

    void setInt64(ViAttr attribute, ViInt64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViInt64(vi, "", attribute, value), 0) << errorText(vi);
    }
    void setReal(const char* channel, ViAttr attribute, ViReal64 value) {
        ASSERT_EQ(vuDavuv3710_SetAttributeViReal64(vi, channel, attribute, value), 0)
            << errorText(vi);
    }
    // The settings every session of the test starts with: the steps' gains
    // and offsets, and histograms wide enough for every sample on the
    // simulated device.
    void startSession() {
        const ViReal64 span = device().real ? 20.0 : 1e4;
        for (const char* channel : {"0", "1"}) {
            ASSERT_NO_FATAL_FAILURE(
                setReal(channel, VUSCOPE_ATTR_MEAS_ARRAY_GAIN, channel[0] == '0' ? 0.5 : 2.0));
            ASSERT_NO_FATAL_FAILURE(setReal(channel, VUSCOPE_ATTR_MEAS_ARRAY_OFFSET, 0.25));
            ASSERT_NO_FATAL_FAILURE(
                setReal(channel, VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_LOW_VOLTS, -span));
            ASSERT_NO_FATAL_FAILURE(
                setReal(channel, VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_HIGH_VOLTS, span));
            ASSERT_NO_FATAL_FAILURE(
                setReal(channel, VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_LOW_VOLTS, -span));
            ASSERT_NO_FATAL_FAILURE(
                setReal(channel, VUSCOPE_ATTR_MEAS_TIME_HISTOGRAM_HIGH_VOLTS, span));
        }
    }
    // Channel c's vertical settings of s (enabled unless off).
    void configureVertical(const Setting& s, int c, bool off = false) {
        ASSERT_EQ(vuDavuv3710_ConfigureVertical(vi, c == 0 ? "0" : "1", kRanges[s.rangeIndex[c]],
                                                kOffsets[c][s.offsetIndex],
                                                VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                off ? VI_FALSE : VI_TRUE),
                  0)
            << errorText(vi);
    }
    // An acquisition of s's settings, finished; with the software trigger
    // one whose records wait for edges that never come (edges of them sent);
    // channel 1 off where asked.
    void acquire(const Setting& s, bool untriggered = false, int edges = 0,
                 bool channelOneOff = false) {
        for (int c = 0; c < 2; ++c) {
            ASSERT_NO_FATAL_FAILURE(configureVertical(s, c, c == 1 && channelOneOff));
        }
        ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, kReferencePercent,
                                                        s.records, VI_TRUE),
                  0)
            << errorText(vi);
        ASSERT_EQ(untriggered ? vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0)
                              : vuDavuv3710_ConfigureTriggerImmediate(vi),
                  0)
            << errorText(vi);
        ASSERT_EQ(vuDavuv3710_InitiateAcquisition(vi), 0) << errorText(vi);
        if (!untriggered) {
            ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
            return;
        }
        for (int edge = 0; edge < edges; ++edge) {
            ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(awaitRecordsDone(vi, edges));
    }
    void window(const Setting& s) {
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_MEAS_NUM_SAMPLES, s.samples));
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_OFFSET, s.offset));
        ASSERT_EQ(
            vuDavuv3710_SetAttributeViInt32(vi, "", VUSCOPE_ATTR_FETCH_RELATIVE_TO, s.relativeTo),
            0)
            << errorText(vi);
    }

    // Requests kind on channel c over the fetch position's records.
    void request(Request& r, int waveforms) {
        const char* channel = r.channel == 0 ? "0" : r.channel == 1 ? "1" : "0,1";
        const size_t n = static_cast<size_t>(waveforms);
        r.value.assign(n, 0.0);
        r.count.assign(n, 0);
        if (r.kind == StatsMax || r.kind == StatsRms) {
            std::vector<ViReal64> stdev(n);
            r.mean = r.min = r.max = r.value;
            r.status = vuDavuv3710_FetchMeasurementStats(
                vi, channel, 5.0, kFunction[r.kind], r.value.data(), r.mean.data(), stdev.data(),
                r.min.data(), r.max.data(), r.count.data());
        } else if (r.kind == ScalarMax || r.kind == ScalarRms) {
            r.status =
                vuDavuv3710_FetchMeasurement(vi, channel, 5.0, kFunction[r.kind], r.value.data());
        } else {
            std::vector<ViReal64> all(n * kSamples);
            r.infos.assign(n, vu3710API_WaveformInfo{});
            r.status = vuDavuv3710_FetchArrayMeasurement(vi, channel, 5.0, kFunction[r.kind],
                                                         kSamples, all.data(), r.infos.data());
            for (size_t j = 0; j < n; ++j) {
                const auto first = all.begin() + static_cast<ptrdiff_t>(j * kSamples);
                r.arrays.emplace_back(
                    first, first + std::clamp<ViInt32>(r.infos[j].sampleCount, 0, kSamples));
            }
        }
    }

    // Requests kind on channel c (2: both, 3: both from channel 1) over
    // waveforms waveforms, which fails: the status, every output checked to
    // be as a failed call leaves it (result and waveform arrays as they were,
    // information zeroed).
    ViStatus refusedRequest(int kind, int c, int waveforms, ViReal64 timeout) {
        const char* channel = c == 0 ? "0" : c == 1 ? "1" : c == 2 ? "0,1" : "1,0";
        const size_t n = static_cast<size_t>(waveforms);
        std::vector<ViReal64> value(n, kUnwrittenValue), mean = value, stdev = value, min = value,
                                                         max = value;
        std::vector<ViInt32> count(n, 0);
        std::vector<ViReal64> all(n * kSamples, kUnwrittenValue);
        vu3710API_WaveformInfo filled{};
        filled.sampleCount = 777;
        filled.gain = 3.0;
        filled.relativeStartTime = 7.0;
        std::vector<vu3710API_WaveformInfo> infos(n, filled);
        ViStatus status = 0;
        if (kind == StatsMax || kind == StatsRms) {
            status = vuDavuv3710_FetchMeasurementStats(vi, channel, timeout, kFunction[kind],
                                                       value.data(), mean.data(), stdev.data(),
                                                       min.data(), max.data(), count.data());
        } else if (kind == ScalarMax || kind == ScalarRms) {
            status =
                vuDavuv3710_FetchMeasurement(vi, channel, timeout, kFunction[kind], value.data());
        } else {
            status = vuDavuv3710_FetchArrayMeasurement(vi, channel, timeout, kFunction[kind],
                                                       kSamples, all.data(), infos.data());
            for (const vu3710API_WaveformInfo& info : infos) {
                EXPECT_EQ(info.sampleCount, 0) << "a failed request's information";
                EXPECT_EQ(info.gain, 0.0) << "a failed request's information";
                EXPECT_EQ(info.relativeStartTime, 0.0) << "a failed request's information";
            }
        }
        const auto unwritten = [](const std::vector<ViReal64>& v) {
            return std::all_of(v.begin(), v.end(), [](ViReal64 x) { return x == kUnwrittenValue; });
        };
        EXPECT_TRUE(unwritten(value) && unwritten(mean) && unwritten(min) && unwritten(max) &&
                    unwritten(all))
            << "a failed request wrote results";
        return status;
    }
    // The sizes of kind's waveforms of channel c at the window set, asked
    // without a measurement (FetchArrayMeasurement of size 0), kept with
    // the setting it meets.
    void askSizes(const std::string& where, int setting, int kind, int c, ViInt64 start,
                  ViInt64 waveforms, std::vector<SizeQuestion>& sizes) {
        std::vector<vu3710API_WaveformInfo> infos(static_cast<size_t>(waveforms));
        const ViStatus status = vuDavuv3710_FetchArrayMeasurement(
            vi, c == 0 ? "0" : "1", 5.0, kFunction[kind], 0, nullptr, infos.data());
        for (ViInt64 j = 0; j < waveforms; ++j) {
            sizes.push_back({where, setting, kind, c, start + j, status,
                             infos[static_cast<size_t>(j)].sampleCount});
        }
    }

    // The reference of setting s: a session given its window and steps,
    // then an acquisition of its settings, every record requested at once.
    void measureReference(const Setting& s, Reference& ref) {
        for (const char* channel : {"0", "1"}) {
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, channel), 0) << errorText(vi);
        }
        ASSERT_NO_FATAL_FAILURE(window(s));
        for (int c = 0; c < 2; ++c)
            for (const ViInt32 step : s.steps[c]) {
                ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, c == 0 ? "0" : "1", step), 0)
                    << errorText(vi);
            }
        ASSERT_NO_FATAL_FAILURE(acquire(s));
        // Nothing taken of this acquisition yet: the running sets start empty.
        ASSERT_EQ(
            vuDavuv3710_ClearWaveformMeasurementStats(vi, "0,1", VUSCOPE_VAL_ALL_MEASUREMENTS), 0)
            << errorText(vi);
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, 0));
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, s.records));
        for (int c = 0; c < 2; ++c) {
            for (const int kind :
                 {Processed, VoltageHistogram, TimeHistogram, ScalarMax, ScalarRms}) {
                Request r;
                r.kind = kind;
                r.channel = c;
                request(r, s.records);
                ref.status[c][kind] = r.status;
                if (kind == ScalarMax || kind == ScalarRms) {
                    ref.scalars[c][kind - ScalarMax] = r.value;
                    continue;
                }
                const int slot = kind == Processed ? 0 : kind;
                ref.infos[c][slot] = r.infos;
                ref.arrays[c][slot] = r.arrays;
                // A histogram's waveform j holds records 0 to j: each record's own hits.
                for (size_t j = r.arrays.size(); slot != 0 && j-- > 1;)
                    for (size_t i = 0; i < r.arrays[j].size() && i < r.arrays[j - 1].size(); ++i)
                        ref.arrays[c][slot][j][i] -= r.arrays[j - 1][i];
            }
            ref.status[c][Average] = ref.status[c][Processed];
            ref.status[c][StatsMax] = ref.status[c][ScalarMax];
            ref.status[c][StatsRms] = ref.status[c][ScalarRms];
        }
    }

    // The reference of a situation, in a session of its own: the other
    // channel's average fed the records it held before, one acquisition
    // each under the settings and steps each was taken with, then an
    // acquisition of the situation's setting and the channel's record
    // requested alone (the average takes it as the request's did). Only the
    // situation's record is filled in.
    void measureSituation(const Situation& at, const std::vector<Setting>& settings,
                          Reference& ref) {
        const int c = at.channel;
        const int p = 1 - c;
        // A setting's steps and window, an acquisition of it, one record of it.
        const auto setUp = [&](const Setting& s, int64_t record) {
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
            for (int d = 0; d < 2; ++d)
                for (const ViInt32 step : s.steps[d]) {
                    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, d == 0 ? "0" : "1", step), 0)
                        << errorText(vi);
                }
            ASSERT_NO_FATAL_FAILURE(window(s));
            ASSERT_NO_FATAL_FAILURE(acquire(s));
            ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record));
            ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1));
        };
        for (const Input& in : at.before) {
            ASSERT_NO_FATAL_FAILURE(setUp(settings[static_cast<size_t>(in.setting)], in.record));
            Request r;
            r.kind = Average;
            r.channel = p;
            request(r, 1);
            ASSERT_EQ(r.status, 0) << errorText(vi);
        }
        const Setting& s = settings[static_cast<size_t>(at.setting)];
        ASSERT_NO_FATAL_FAILURE(setUp(s, at.record));
        const auto k = static_cast<size_t>(at.record);
        const auto records = static_cast<size_t>(s.records);
        for (const int kind : {Processed, VoltageHistogram, TimeHistogram, ScalarMax, ScalarRms}) {
            Request r;
            r.kind = kind;
            r.channel = c;
            request(r, 1);
            ref.status[c][kind] = r.status;
            if (kind == ScalarMax || kind == ScalarRms) {
                ref.scalars[c][kind - ScalarMax].resize(records);
                ref.scalars[c][kind - ScalarMax][k] = r.value[0];
                continue;
            }
            const int slot = kind == Processed ? 0 : kind;
            ref.infos[c][slot].resize(records);
            ref.arrays[c][slot].resize(records);
            ref.infos[c][slot][k] = r.infos[0];
            ref.arrays[c][slot][k] = r.arrays[0];
        }
        ref.status[c][Average] = ref.status[c][Processed];
        ref.status[c][StatsMax] = ref.status[c][ScalarMax];
        ref.status[c][StatsRms] = ref.status[c][ScalarRms];
        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
    }

    // Two references of one setting agree (on the simulated device, in what
    // does not depend on the noise).
    void expectSame(const Reference& a, const Reference& b) {
        for (int c = 0; c < 2; ++c) {
            SCOPED_TRACE("channel " + std::to_string(c));
            for (int kind = 0; kind < kKinds; ++kind)
                ASSERT_EQ(a.status[c][kind], b.status[c][kind]) << kind;
            for (int slot = 0; slot < 3; ++slot) {
                ASSERT_EQ(a.arrays[c][slot].size(), b.arrays[c][slot].size());
                for (size_t j = 0; j < a.arrays[c][slot].size(); ++j) {
                    EXPECT_EQ(a.arrays[c][slot][j].size(), b.arrays[c][slot][j].size()) << slot;
                    if (slot != 0) {
                        const auto& x = a.arrays[c][slot][j];
                        const auto& y = b.arrays[c][slot][j];
                        EXPECT_EQ(std::accumulate(x.begin(), x.end(), 0.0),
                                  std::accumulate(y.begin(), y.end(), 0.0));
                    }
                    if (device().real) {
                        EXPECT_EQ(a.arrays[c][slot][j], b.arrays[c][slot][j]) << slot;
                    }
                }
            }
            if (device().real) {
                EXPECT_EQ(a.scalars[c][0], b.scalars[c][0]);
                EXPECT_EQ(a.scalars[c][1], b.scalars[c][1]);
            }
        }
    }

    // A request of one record of a channel that fails (sort 0: on a step of
    // its own, a filter above half the rate; 1: on the values, the
    // frequency's reference levels far above the signal; 3: on its
    // measurement's settings, reference levels out of order), or (2) an
    // initiate refused for a horizontal setting beyond the memory, then set
    // back; requested is the channel. Each changes nothing.
    template <typename Pick>
    void failOneRecord(const Setting& now, uint32_t sort, const int64_t (&currentRecord)[2],
                       Pick& pick, int& requested) {
        const int c = static_cast<int>(pick(2));
        requested = c;
        const char* channel = c == 0 ? "0" : "1";
        ViInt64 record = pick(static_cast<uint32_t>(now.records));
        if (record == currentRecord[c]) record = (record + 1) % now.records;
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record));
        ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1));
        const bool readPointer = now.relativeTo == VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
        // A step of its own only on a channel without steps, which no
        // two-channel step reads.
        if (sort == 0 && (!now.steps[c].empty() || twoChannel(now.steps[0]) || twoChannel(now.steps[1])))
            sort = 1;
        SCOPED_TRACE(testing::Message() << "one record " << record << " of channel " << c
                                        << " failing, sort " << sort);
        if (sort == 0) {
            const int kind = static_cast<int>(pick(kKinds));
            ASSERT_NO_FATAL_FAILURE(setReal(channel, VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, 6e8));
            ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, channel, VUSCOPE_VAL_BUTTERWORTH_FILTER), 0)
                << errorText(vi);
            EXPECT_EQ(refusedRequest(kind, c, 1, 5.0), readPointer ? kMeasurementRelativeTo : kNoSamples)
                << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, channel), 0) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ResetAttribute(vi, channel, VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ), 0)
                << errorText(vi);
        } else if (sort == 1) {
            ASSERT_EQ(vuDavuv3710_SetAttributeViInt32(vi, channel, VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS,
                                                      VUSCOPE_VAL_MEAS_REF_LEVEL_UNITS_VOLTAGE),
                      0)
                << errorText(vi);
            const ViAttr levels[] = {VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL,
                                     VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL};
            for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(setReal(channel, levels[k], 1e6 * (k + 1)));
            ViReal64 value = kUnwrittenValue, mean = kUnwrittenValue, stdev = kUnwrittenValue,
                     min = kUnwrittenValue, max = kUnwrittenValue;
            ViInt32 count = -1;
            EXPECT_EQ(vuDavuv3710_FetchMeasurementStats(vi, channel, 5.0, VUSCOPE_VAL_FREQUENCY, &value, &mean,
                                                        &stdev, &min, &max, &count),
                      readPointer ? kMeasurementRelativeTo : kNoSamples)
                << errorText(vi);
            EXPECT_EQ(value, kUnwrittenValue);
            EXPECT_EQ(count, -1);
            for (const ViAttr attribute :
                 {static_cast<ViAttr>(VUSCOPE_ATTR_MEAS_REF_LEVEL_UNITS), levels[0], levels[1], levels[2]}) {
                ASSERT_EQ(vuDavuv3710_ResetAttribute(vi, channel, attribute), 0) << errorText(vi);
            }
        } else if (sort == 3) {
            const int kind = static_cast<int>(pick(kKinds));
            const ViAttr levels[] = {VUSCOPE_ATTR_MEAS_CHAN_LOW_REF_LEVEL, VUSCOPE_ATTR_MEAS_CHAN_MID_REF_LEVEL,
                                     VUSCOPE_ATTR_MEAS_CHAN_HIGH_REF_LEVEL};
            for (int k = 0; k < 3; ++k) ASSERT_NO_FATAL_FAILURE(setReal(channel, levels[k], 90.0 - 40.0 * k));
            EXPECT_EQ(refusedRequest(kind, c, 1, 5.0), readPointer ? kMeasurementRelativeTo : kNoSamples)
                << errorText(vi);
            for (const ViAttr attribute : levels) {
                ASSERT_EQ(vuDavuv3710_ResetAttribute(vi, channel, attribute), 0) << errorText(vi);
            }
        } else {
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, 1000000, kReferencePercent, 10000000,
                                                            VI_TRUE),
                      0)
                << errorText(vi);
            EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kExceedsMemory) << errorText(vi);
            ASSERT_EQ(vuDavuv3710_ConfigureHorizontalTiming(vi, 1e9, kSamples, kReferencePercent, now.records,
                                                            VI_TRUE),
                      0)
                << errorText(vi);
        }
    }

    // Runs seed's sequence, keeping each request and the settings it met.
    void run(uint32_t seed, std::vector<Setting>& settings, std::vector<Request>& requests,
             std::vector<SizeQuestion>& sizes, std::vector<Situation>& situations) {
        std::mt19937 random(seed);
        const auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        // The draws of the failures of one record below, apart from the
        // sequence's own.
        std::mt19937 otherRandom(seed * 7919u + 1u);
        const auto otherPick = [&](uint32_t n) { return static_cast<uint32_t>(otherRandom() % n); };
        // And those of the initiates refused while an acquisition runs.
        std::mt19937 runningRandom(seed * 104729u + 2u);
        const auto runningPick = [&](uint32_t n) {
            return static_cast<uint32_t>(runningRandom() % n);
        };
        std::map<Setting, int> known;
        const auto settingOf = [&](const Setting& s) {
            const auto [it, added] = known.emplace(s, static_cast<int>(settings.size()));
            if (added) settings.push_back(s);
            return it->second;
        };
        std::map<Situation, int> seen;
        const auto situationOf = [&](const Situation& at) {
            const auto [it, added] = seen.emplace(at, static_cast<int>(situations.size()));
            if (added) situations.push_back(at);
            return it->second;
        };
        Setting now;
        Running model[2][kRunning];
        int64_t acquisition = 0;
        int64_t currentRecord[2] = {-1, -1};  // the record each channel's measurements fetched last
        ViInt64 start = 0, count = 1;         // the fetch position
        int forced = -1;                      // the next operation's roll where one is chosen
        int forcedChannel = -1;               // and the channel of its request
        std::pair<int, int> restartBetween{-1, 0};  // a clear between it and the same request
        bool afterRestart = false;                  // the next request is that same request
        for (int op = 0; op < 80; ++op) {
            const std::string where = "seed " + std::to_string(seed) + " op " + std::to_string(op);
            SCOPED_TRACE(where);
            const uint32_t roll = op == 0       ? 0
                                  : forced >= 0 ? static_cast<uint32_t>(forced)
                                                : pick(100);
            forced = -1;
            // The channel a request or a size question is made of (2: both,
            // where neither channel has a running step).
            const auto requestChannel = [&] {
                const int channel = static_cast<int>(pick(3));
                return channel == 2 &&
                               (runningStep(now.steps[0]) >= 0 || runningStep(now.steps[1]) >= 0)
                           ? 0
                           : channel;
            };
            const ViInt64 fetched = count < 0 ? now.records - start : count;
            // A clear of one id (which < 5) or of all, of channel 0, 1 or
            // both (channels 2): the running sets keep the channel's current
            // record alone.
            const auto clear = [&](uint32_t channels, uint32_t which) {
                const ViInt32 ids[] = {VUSCOPE_VAL_ARRAY_AVERAGE,  VUSCOPE_VAL_VOLTAGE_HISTOGRAM,
                                       VUSCOPE_VAL_TIME_HISTOGRAM, VUSCOPE_VAL_VOLTAGE_MAX,
                                       VUSCOPE_VAL_VOLTAGE_RMS,    VUSCOPE_VAL_ALL_MEASUREMENTS};
                const char* list = channels == 0 ? "0" : channels == 1 ? "1" : "0,1";
                ASSERT_EQ(vuDavuv3710_ClearWaveformMeasurementStats(vi, list, ids[which]), 0)
                    << errorText(vi);
                for (int c = 0; c < 2; ++c) {
                    if (channels != 2 && static_cast<uint32_t>(c) != channels) continue;
                    for (uint32_t k = 0; k < kRunning; ++k)
                        if (which == 5 || which == k)
                            model[c][k].restart(acquisition, currentRecord[c]);
                }
            };
            // The sizes of kind's waveforms of channel c at another window,
            // then at the window set: each what a request there delivers,
            // nothing changed by the other.
            const auto sizesElsewhere = [&](int c, int kind) {
                Setting other = now;
                const ViInt64 sizes2[] = {-1, 999, 500, 250};
                const ViInt64 offsets[] = {0, 40, 250};
                const ViInt32 points[] = {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER,
                                          VUSCOPE_VAL_FETCH_RELATIVE_TO_START,
                                          VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER};
                switch (pick(3)) {
                    case 0:
                        other.samples = sizes2[pick(4)];
                        break;
                    case 1:
                        other.offset = offsets[pick(3)];
                        break;
                    default:
                        other.relativeTo = points[pick(3)];
                        break;
                }
                // Behind a running step a size follows what the step holds,
                // the other channel's read by a two-channel step included.
                if (runningStep(now.steps[c]) >= 0 || readsAverage(now.steps, c)) return;
                // At a window: the channel's sizes, and with no step on
                // either channel (both the same) ActualMeasWfmSize's.
                const auto askAt = [&](const Setting& at, const std::string& which) {
                    ASSERT_NO_FATAL_FAILURE(window(at));
                    askSizes(where + ", size " + which, settingOf(at), kind, c, start, fetched,
                             sizes);
                    if (kind != Processed || !now.steps[0].empty() || !now.steps[1].empty())
                        return;
                    ViInt32 size = -1;
                    const ViStatus status = vuDavuv3710_ActualMeasWfmSize(vi, kFunction[kind], &size);
                    sizes.push_back({where + ", ActualMeasWfmSize " + which, settingOf(at), kind, 0,
                                     start, status, size});
                };
                ASSERT_NO_FATAL_FAILURE(askAt(other, "at another window"));
                ASSERT_NO_FATAL_FAILURE(askAt(now, "back at the window"));
            };
            // The sizes of kind's waveforms (of kRunningKinds) of channel
            // c at the window set, asked before the next request: each what
            // that request delivers.
            const auto sizesBefore = [&](int c, uint32_t which) {
                const int kinds[] = {Processed, VoltageHistogram, TimeHistogram};
                const int kind = kinds[which];
                if (runningStep(now.steps[c]) >= 0 || readsAverage(now.steps, c)) return;
                const ViInt64 waveforms = count < 0 ? now.records - start : count;
                askSizes(where + ", size before the request", settingOf(now), kind, c, start,
                         waveforms, sizes);
                if (kind != Processed || !now.steps[0].empty() || !now.steps[1].empty()) return;
                ViInt32 size = -1;
                const ViStatus status = vuDavuv3710_ActualMeasWfmSize(vi, kFunction[kind], &size);
                sizes.push_back({where + ", ActualMeasWfmSize before the request", settingOf(now),
                                 kind, 0, start, status, size});
            };
            // An acquisition of the settings now, its first record selected.
            const auto newAcquisition = [&] {
                ASSERT_NO_FATAL_FAILURE(acquire(now));
                ++acquisition;
                currentRecord[0] = currentRecord[1] = -1;
                start = 0;
                count = 1;
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
            };
            // A request of kind on channel (2: both) over the fetch
            // position's records, kept with what the model says each waveform
            // holds; the model takes what it delivers.
            const auto measure = [&](const std::string& at, int kind, int channel, int stepKind) {
                Request r;
                r.where = at;
                r.kind = kind;
                r.channel = channel;
                const int channels = r.channel == 2 ? 2 : 1;
                // Behind a running step every result depends on what it
                // holds: the processed record and the step's own id are asked.
                r.step = r.channel == 2 ? -1 : runningStep(now.steps[r.channel]);
                if (r.step >= 0) r.kind = stepKind == 0 ? Processed : r.step;
                const ViInt64 n = count < 0 ? now.records - start : count;
                request(r, static_cast<int>(n) * channels);
                const int setting = settingOf(now);
                Setting before = now;
                if (r.step >= 0) before.steps[r.channel].pop_back();
                const int stepInput = settingOf(before);
                r.beforeStep = stepInput;
                // A two-channel step reading the other channel's average
                // makes it take the record first, from the steps before it.
                const bool readsOther = r.channel != 2 && readsAverage(now.steps, r.channel);
                Setting partnerBefore = now;
                if (readsOther) partnerBefore.steps[1 - r.channel].pop_back();
                const int partnerInput = readsOther ? settingOf(partnerBefore) : -1;
                for (ViInt64 k = 0; k < n * channels; ++k) {
                    const ViInt64 j = k / channels;
                    const int c = channels == 2 ? static_cast<int>(k % 2) : r.channel;
                    Input input{setting, start + j};
                    int stepSituation = -1;
                    if (readsOther) {
                        // (A failed request changes nothing: its status is
                        // the situation's all the same.)
                        Running average = model[1 - c][Average];
                        average.take(acquisition, start + j, Input{partnerInput, start + j});
                        std::vector<Input> held = average.upTo(start + j);
                        held.pop_back();
                        if (r.status == 0) model[1 - c][Average] = average;
                        input.situation = situationOf({setting, c, start + j, held});
                        if (r.step >= 0)
                            stepSituation = situationOf({stepInput, c, start + j, held});
                    }
                    r.inputs.push_back(input);
                    r.channels.push_back(c);
                    if (r.status != 0) continue;
                    if (r.step >= 0) {
                        // The step takes the record the steps before it give.
                        Running& running = model[r.channel][r.step];
                        running.take(acquisition, start + j,
                                     Input{stepInput, start + j, stepSituation});
                        r.held.push_back(running.upTo(start + j));
                        continue;
                    }
                    if (r.kind == Processed) continue;
                    Running& running = model[c][runningOf(r.kind)];
                    running.take(acquisition, input.record, input);
                    r.held.push_back(running.upTo(input.record));
                }
                for (int c = 0; c < 2 && r.status == 0; ++c)
                    if (c == r.channel || r.channel == 2 || twoChannel(now.steps[1 - c]))
                        currentRecord[c] = start + n - 1;
                requests.push_back(std::move(r));
            };
            // An initiate refused while an acquisition runs: a new
            // acquisition of the settings now whose records but the last are
            // triggered (those alone are requested while it runs). A record
            // of it is requested, the initiate refused and the same request
            // asked again: the record keeps its identity and counts once.
            // Then a clear of the request's channels, which keeps each
            // channel's current record, a request of every triggered record,
            // and the last record's trigger: the sequence goes on with the
            // acquisition finished.
            const auto refusedWhileRunning = [&] {
                const ViInt32 triggered = now.records - 1;
                ASSERT_NO_FATAL_FAILURE(acquire(now, true, triggered));
                ++acquisition;
                currentRecord[0] = currentRecord[1] = -1;
                // A running request's kind, channel (both where neither has
                // a running step) and, behind a running step, what is asked.
                const auto draw = [&] {
                    int kind = static_cast<int>(runningPick(kRunning));
                    int channel = static_cast<int>(runningPick(3));
                    if (channel == 2 &&
                        (runningStep(now.steps[0]) >= 0 || runningStep(now.steps[1]) >= 0))
                        channel = 0;
                    if (kind == Average && channel != 2 && readsAverage(now.steps, channel))
                        kind = Processed;
                    return std::tuple{kind, channel, static_cast<int>(runningPick(2))};
                };
                start = runningPick(static_cast<uint32_t>(triggered));
                count = 1;
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
                SCOPED_TRACE(testing::Message() << "an initiate refused while " << triggered
                                                << " of " << now.records
                                                << " records are triggered");
                const auto [kind, channel, stepKind] = draw();
                measure(where + ", before an initiate refused while running", kind, channel,
                        stepKind);
                EXPECT_EQ(vuDavuv3710_InitiateAcquisition(vi), kAlreadyRunning) << errorText(vi);
                measure(where + ", asked again after the initiate refused", kind, channel,
                        stepKind);
                ASSERT_NO_FATAL_FAILURE(clear(static_cast<uint32_t>(channel), 5));
                start = 0;
                count = triggered;
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
                const auto [everyKind, everyChannel, everyStepKind] = draw();
                measure(where + ", every triggered record after the clear", everyKind, everyChannel,
                        everyStepKind);
                ASSERT_EQ(vuDavuv3710_SendSoftwareTriggerEdge(vi, 2), 0) << errorText(vi);
                ASSERT_EQ(vuDavuv3710_WaitForAcquisitionToFinish(vi, 5000), 0) << errorText(vi);
            };
            if (roll < 8) {
                now.offsetIndex = static_cast<int>(pick(3));
                now.records = static_cast<ViInt32>(1 + pick(kMaxRecords));
                ASSERT_NO_FATAL_FAILURE(newAcquisition());
                // Now and then the sizes of the acquisition's first request.
                if (pick(3) == 0) {
                    ASSERT_NO_FATAL_FAILURE(sizesBefore(static_cast<int>(pick(2)), pick(3)));
                }
            } else if (roll < 20) {
                start = pick(static_cast<uint32_t>(now.records));
                const uint32_t how = pick(3);
                count = how == 0   ? ViInt64{1}
                        : how == 1 ? ViInt64{-1}
                                   : ViInt64{1} + pick(static_cast<uint32_t>(now.records - start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
            } else if (roll < 30) {
                const ViInt64 sizes[] = {-1, 999, 500};
                const ViInt64 offsets[] = {0, 40, 250};
                // The read pointer, which the measurements refuse before they fetch.
                const ViInt32 points[] = {VUSCOPE_VAL_FETCH_RELATIVE_TO_PRETRIGGER,
                                          VUSCOPE_VAL_FETCH_RELATIVE_TO_START,
                                          VUSCOPE_VAL_FETCH_RELATIVE_TO_TRIGGER,
                                          VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER};
                const uint32_t which = pick(3);
                if (which == 0) now.samples = sizes[pick(3)];
                if (which == 1) now.offset = offsets[pick(3)];
                if (which == 2) now.relativeTo = points[pick(4)];
                ASSERT_NO_FATAL_FAILURE(window(now));
            } else if (roll < 42) {
                const int c = static_cast<int>(pick(2));
                const char* channel = c == 0 ? "0" : "1";
                std::vector<ViInt32>& steps = now.steps[c];
                if (pick(4) == 0) {
                    // A two-channel step on the channel reading the other
                    // channel's average: the other channel's steps before
                    // it stay, its average keeps what it holds.
                    std::vector<ViInt32>& other = now.steps[1 - c];
                    const char* otherName = c == 0 ? "1" : "0";
                    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "0,1"), 0) << errorText(vi);
                    if (runningStep(other) >= 0 || twoChannel(other) || other.size() == 2)
                        other.clear();
                    other.push_back(kFunction[Average]);
                    steps.assign(1, kTwoChannelSteps[pick(3)]);
                    for (const ViInt32 step : other) {
                        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, otherName, step), 0)
                            << errorText(vi);
                    }
                    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, channel, steps[0]), 0)
                        << errorText(vi);
                } else if (steps.size() == 2 || runningStep(steps) >= 0 ||
                    (!steps.empty() && pick(3) == 0)) {
                    ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, channel), 0) << errorText(vi);
                    steps.clear();
                } else {
                    // A two-channel step reads the other channel's processed
                    // record, on one channel at a time. A running step comes
                    // last; a two-channel step reads the average among them.
                    const uint32_t what = pick(6);
                    const int otherRunning = runningStep(now.steps[1 - c]);
                    const bool both = !twoChannel(now.steps[1 - c]) &&
                                      (otherRunning < 0 || otherRunning == Average);
                    const bool read = twoChannel(now.steps[1 - c]);
                    // (A channel reading the other's average keeps no average
                    // itself: what that average holds never depends on another.)
                    const ViInt32 step = what < 2 && read && otherRunning < 0 ? kFunction[Average]
                                         : what < 2 && read ? kOneChannelSteps[pick(2)]
                                         : what < 2 && readsAverage(now.steps, c)
                                             ? kFunction[1 + pick(2)]
                                         : what < 2         ? kFunction[pick(3)]
                                         : what < 4 && both ? kTwoChannelSteps[pick(3)]
                                                            : kOneChannelSteps[pick(2)];
                    ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, channel, step), 0)
                        << errorText(vi);
                    steps.push_back(step);
                }
            } else if (roll < 46) {
                const int kinds[] = {Processed, VoltageHistogram, TimeHistogram};
                const int c = static_cast<int>(pick(2));
                ASSERT_NO_FATAL_FAILURE(sizesElsewhere(c, kinds[pick(3)]));
            } else if (roll < 55) {
                // A request that fails, of one record or of several: past
                // the record, of no sample, on a record not yet triggered (a
                // new acquisition, then the acquisition the sequence goes on
                // with), on a later record not triggered in time (likewise),
                // of "0,1" or "1,0" where channel 1 is not enabled
                // (likewise) or refuses its step. Nothing changes, the
                // current records neither: a clear of the request's
                // channels mostly follows, then a running request of every
                // record of its channels.
                // Now and then a failure of one record, other than the
                // channel's current one where it can, of another sort: on
                // its own step, on the values, on its measurement's settings,
                // or a refused initiate (the horizontal setting then set
                // back); then, now and then, a step added. Nothing changes:
                // a clear follows these.
                // Now and then, first, an initiate refused while an
                // acquisition runs, where a record can be triggered before it.
                if (runningPick(2) == 0 && now.records >= 2) {
                    ASSERT_NO_FATAL_FAILURE(refusedWhileRunning());
                }
                const uint32_t sort = otherPick(7);
                int requested = 0;  // the model's channel
                if (sort < 4) {
                    ASSERT_NO_FATAL_FAILURE(failOneRecord(now, sort, currentRecord, otherPick, requested));
                } else {
                    uint32_t how = pick(6);
                    if (how == 3 && now.records < 2) how = 2;
                    // (A step refused on channel 1 where it has none of its own.)
                    if (how == 5 && !now.steps[1].empty()) how = 4;
                    int kind = static_cast<int>(pick(kKinds));
                    // (Mostly "0,1", whose channel 0 could be measured first.)
                    const int channel = how >= 4 ? (pick(3) == 0 ? 3 : 2) : requestChannel();
                    requested = std::min(channel, 2);  // the model's channel
                    const int step = requested == 2 ? -1 : runningStep(now.steps[requested]);
                    if (step >= 0) kind = pick(2) == 0 ? Processed : step;
                    const bool several =
                        how != 2 && now.records >= 2 && (how >= 3 || pick(2) == 0);
                    // Another record than the channel's current one where there is one.
                    ViInt64 record = pick(static_cast<uint32_t>(now.records));
                    if (record == currentRecord[requested == 1 ? 1 : 0]) {
                        record = (record + 1) % now.records;
                    }
                    if (several) record = 0;
                    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, record));
                    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, several ? -1 : 1));
                    const int waveforms = (several ? now.records : 1) * (requested == 2 ? 2 : 1);
                    const bool readPointer =
                        now.relativeTo == VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
                    SCOPED_TRACE(testing::Message() << "a request failing " << how << ", kind " << kind
                                                    << " of channel " << channel << " over "
                                                    << waveforms << " waveforms");
                    ViStatus expected = 0;
                    ViStatus status = 0;
                    if (how == 2 || how == 3 || how == 4) {
                        const int edges = how == 3 ? now.records - 1 : 0;
                        ASSERT_NO_FATAL_FAILURE(acquire(now, how != 4, edges, how == 4));
                        expected = readPointer ? kMeasurementRelativeTo
                                   : how == 4  ? kChannelNotEnabled
                                               : kMaxTimeExceeded;
                        status = refusedRequest(kind, channel, waveforms, how == 4 ? 5.0 : 0.05);
                        if (how != 4) {
                            ASSERT_EQ(vuDavuv3710_Abort(vi), 0) << errorText(vi);
                        }
                        ASSERT_NO_FATAL_FAILURE(acquire(now));
                        ++acquisition;
                        currentRecord[0] = currentRecord[1] = -1;
                    } else if (how == 5) {
                        // A filter above half the rate.
                        ASSERT_NO_FATAL_FAILURE(setReal("1", VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, 6e8));
                        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, "1", VUSCOPE_VAL_BUTTERWORTH_FILTER),
                                  0)
                            << errorText(vi);
                        expected = readPointer ? kMeasurementRelativeTo : kNoSamples;
                        status = refusedRequest(kind, channel, waveforms, 5.0);
                        ASSERT_EQ(vuDavuv3710_ClearWaveformProcessing(vi, "1"), 0) << errorText(vi);
                        ASSERT_EQ(
                            vuDavuv3710_ResetAttribute(vi, "1", VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ), 0)
                            << errorText(vi);
                    } else {
                        Setting refused = now;
                        if (how == 0) refused.offset = 5000;
                        if (how == 1) refused.samples = 0;
                        ASSERT_NO_FATAL_FAILURE(window(refused));
                        expected = readPointer ? kMeasurementRelativeTo
                                   : how == 0  ? kStartPastRecord
                                               : kNoSamples;
                        status = refusedRequest(kind, channel, waveforms, 5.0);
                        ASSERT_NO_FATAL_FAILURE(window(now));
                    }
                    EXPECT_EQ(status, expected) << errorText(vi);
                }
                if (otherPick(3) == 0) {
                    const int c = requested == 2 ? 0 : requested;
                    std::vector<ViInt32>& steps = now.steps[c];
                    if (steps.size() < 2 && runningStep(steps) < 0 && !twoChannel(now.steps[0]) &&
                        !twoChannel(now.steps[1])) {
                        const ViInt32 step = kOneChannelSteps[otherPick(2)];
                        SCOPED_TRACE(testing::Message() << "step " << step << " added after the failure");
                        ASSERT_EQ(vuDavuv3710_AddWaveformProcessing(vi, c == 0 ? "0" : "1", step), 0)
                            << errorText(vi);
                        steps.push_back(step);
                    }
                }
                const bool clearAfter = pick(3) != 0;
                if (sort < 4 || clearAfter) {
                    ASSERT_NO_FATAL_FAILURE(clear(static_cast<uint32_t>(requested), 5));
                }
                // A request of every record of the channel shows what is held
                // (of both only where neither has a running step).
                start = 0;
                count = -1;
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
                forced = 99;
                forcedChannel = requested == 2 && (runningStep(now.steps[0]) >= 0 ||
                                                   runningStep(now.steps[1]) >= 0)
                                    ? 0
                                    : requested;
            } else if (roll < 56) {
                // A reset: every result as in a newly opened session given
                // the test's settings, no step, nothing held.
                ASSERT_EQ(vuDavuv3710_reset(vi), 0) << errorText(vi);
                ASSERT_NO_FATAL_FAILURE(startSession());
                now.steps[0].clear();
                now.steps[1].clear();
                for (auto& channelModel : model)
                    for (Running& running : channelModel) running = Running{};
                ASSERT_NO_FATAL_FAILURE(window(now));
                ASSERT_NO_FATAL_FAILURE(acquire(now));
                ++acquisition;
                currentRecord[0] = currentRecord[1] = -1;
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
            } else if (roll < 59) {
                // A configuration call between two requests: of the values
                // in force (the acquisition stays) or of another range of a
                // channel, which discards the acquisition: a request is then
                // refused as not initiated and writes nothing, until the
                // acquisition that follows at once. Then, mostly, the sizes
                // of the next request, asked before it.
                const int c = static_cast<int>(pick(2));
                const bool same = pick(2) == 0;
                if (!same) now.rangeIndex[c] = 1 - now.rangeIndex[c];
                SCOPED_TRACE(testing::Message() << "channel " << c << (same ? " configured as it was"
                                                                            : " given another range"));
                ASSERT_NO_FATAL_FAILURE(configureVertical(now, c));
                if (!same) {
                    const int channel = requestChannel();
                    const int kind = static_cast<int>(pick(kKinds));
                    const int waveforms = static_cast<int>(fetched) * (channel == 2 ? 2 : 1);
                    const bool readPointer =
                        now.relativeTo == VUSCOPE_VAL_FETCH_RELATIVE_TO_READ_POINTER;
                    EXPECT_EQ(refusedRequest(kind, channel, waveforms, 5.0),
                              readPointer ? kMeasurementRelativeTo : kNotInitiated)
                        << errorText(vi);
                    // Now and then a size question refused alike, and a clear
                    // before the next acquisition: each channel's current
                    // record is as before the refusals.
                    if (otherPick(2) == 0) {
                        ViInt32 size = -1;
                        EXPECT_EQ(vuDavuv3710_ActualMeasWfmSize(vi, VUSCOPE_VAL_VOLTAGE_HISTOGRAM, &size),
                                  readPointer ? kMeasurementRelativeTo : kNotInitiated)
                            << errorText(vi);
                        ASSERT_NO_FATAL_FAILURE(clear(otherPick(3), 5));
                    }
                    ASSERT_NO_FATAL_FAILURE(newAcquisition());
                }
                if (pick(4) != 0) {
                    ASSERT_NO_FATAL_FAILURE(sizesBefore(static_cast<int>(pick(2)), pick(3)));
                }
            } else if (roll < 63) {
                uint32_t channels = pick(3);
                uint32_t which = pick(6);
                for (int c = 0; c < 2; ++c)
                    if (readsAverage(now.steps, c) && pick(2) == 0) {
                        channels = static_cast<uint32_t>(1 - c);
                        which = Average;
                    }
                // A restart of an average a two-channel step reads: the
                // reading channel's current record is asked before and after
                // it (the second time not its time histogram, which the
                // values do not decide), both times from the samples it holds.
                for (int c = 0; c < 2 && restartBetween.first < 0; ++c) {
                    const bool restarted =
                        (channels == 2 || channels == static_cast<uint32_t>(1 - c)) &&
                        (which == Average || which == 5);
                    if (!restarted || !readsAverage(now.steps, c) || currentRecord[c] < 0) continue;
                    start = currentRecord[c];
                    count = 1;
                    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_RECORD_NUMBER, start));
                    ASSERT_NO_FATAL_FAILURE(setInt64(VUSCOPE_ATTR_FETCH_NUM_RECORDS, count));
                    forced = 99;
                    forcedChannel = c;
                    restartBetween = {static_cast<int>(channels), static_cast<int>(which)};
                }
                if (restartBetween.first < 0) {
                    ASSERT_NO_FATAL_FAILURE(clear(channels, which));
                }
            } else {
                int kind = static_cast<int>(pick(forcedChannel >= 0 ? kRunning : kKinds));
                if (afterRestart && kind == TimeHistogram) kind = Processed;
                afterRestart = false;
                const int channel = forcedChannel >= 0 ? forcedChannel : requestChannel();
                forcedChannel = -1;
                if (kind == Average && channel != 2 && readsAverage(now.steps, channel))
                    kind = Processed;
                const int stepKind = static_cast<int>(pick(2));
                // A quarter of the requests asked twice in a row: every
                // waveform of the second answers as the first.
                const int times = pick(4) == 0 ? 2 : 1;
                for (int time = 0; time < times; ++time) {
                    measure(where + (time == 0 ? "" : ", asked again"), kind, channel, stepKind);
                }
                if (restartBetween.first >= 0) {
                    ASSERT_NO_FATAL_FAILURE(clear(static_cast<uint32_t>(restartBetween.first),
                                                  static_cast<uint32_t>(restartBetween.second)));
                    restartBetween.first = -1;
                    afterRestart = true;
                    forced = 99;
                    forcedChannel = channel;
                    continue;
                }
                // Now and then the sizes of the records just measured, at
                // another window and back.
                if (channel != 2 && pick(3) == 0) {
                    ASSERT_NO_FATAL_FAILURE(sizesElsewhere(channel, Processed));
                }
            }
        }
    }

    // Checks each size question against the reference of its setting: the
    // size its request delivers there, or its refusal.
    void checkSizes(const std::map<int, Reference>& refs, const std::vector<SizeQuestion>& sizes) {
        for (const SizeQuestion& q : sizes) {
            SCOPED_TRACE(q.where + ", kind " + std::to_string(q.kind) + " on channel " +
                         std::to_string(q.channel) + ", record " + std::to_string(q.record));
            const Reference& at = refs.at(q.setting);
            const ViStatus status = at.status[q.channel][q.kind];
            ASSERT_EQ(q.status, status);
            if (status != 0) continue;
            const int slot = q.kind == Processed ? 0 : q.kind;
            EXPECT_EQ(q.size,
                      at.infos[q.channel][slot].at(static_cast<size_t>(q.record)).sampleCount);
        }
    }

    // Checks each request against the model and the references.
    void check(const std::map<int, Reference>& refs, const std::map<int, Reference>& situations,
               const std::vector<Request>& requests) {
        const bool exact = device().real;
        const auto refOf = [&](const Input& in) -> const Reference& {
            return in.situation >= 0 ? situations.at(in.situation) : refs.at(in.setting);
        };
        for (const Request& r : requests) {
            SCOPED_TRACE(r.where + ", kind " + std::to_string(r.kind) + " on channel " +
                         std::to_string(r.channel));
            const Reference& own = refOf(r.inputs[0]);
            const ViStatus first = own.status[r.channel == 1 ? 1 : 0][r.kind];
            ASSERT_EQ(r.status, first != 0 || r.channel != 2 ? first : own.status[1][r.kind]);
            if (r.status != 0) continue;
            for (size_t j = 0; j < r.inputs.size(); ++j) {
                SCOPED_TRACE("waveform " + std::to_string(j));
                const int c = r.channels[j];
                const auto record = static_cast<size_t>(r.inputs[j].record);
                const std::vector<Input> none;
                const std::vector<Input>& held =
                    r.kind == Processed && r.step < 0 ? none : r.held[j];
                // A running step's result is that running measurement's.
                const int kind = r.step >= 0 ? r.step : r.kind;
                const Reference& at = r.step >= 0 ? refOf(r.held[j].back()) : refOf(r.inputs[j]);
                const auto arrayOf = [&](const Input& in, int slot) -> const std::vector<double>& {
                    return refOf(in).arrays[c][slot].at(static_cast<size_t>(in.record));
                };
                const auto scalarOf = [&](const Input& in, int which) {
                    return refOf(in).scalars[c][which].at(static_cast<size_t>(in.record));
                };
                switch (kind) {
                    case Processed: {
                        const Reference& mine = refOf(r.inputs[j]);
                        const auto& want = mine.arrays[c][0].at(record);
                        const auto& info = mine.infos[c][0].at(record);
                        EXPECT_EQ(r.infos[j].sampleCount, info.sampleCount);
                        if (!exact) break;
                        EXPECT_EQ(r.arrays[j], want);
                        EXPECT_EQ(r.infos[j].relativeStartTime, info.relativeStartTime);
                        EXPECT_EQ(r.infos[j].sampleInterval, info.sampleInterval);
                        break;
                    }
                    case ScalarMax:
                    case ScalarRms:
                        if (exact) {
                            EXPECT_EQ(r.value[j], scalarOf(r.inputs[j], r.kind - ScalarMax));
                        }
                        break;
                    case StatsMax:
                    case StatsRms: {
                        EXPECT_EQ(r.count[j], static_cast<ViInt32>(held.size()));
                        if (!exact) break;
                        const int which = r.kind - StatsMax;
                        EXPECT_EQ(r.value[j], scalarOf(r.inputs[j], which));
                        double lo = INFINITY, hi = -INFINITY, sum = 0.0;
                        for (const Input& in : held) {
                            const double v = scalarOf(in, which);
                            lo = std::min(lo, v);
                            hi = std::max(hi, v);
                            sum += v;
                        }
                        EXPECT_EQ(r.min[j], lo);
                        EXPECT_EQ(r.max[j], hi);
                        EXPECT_NEAR(r.mean[j], sum / static_cast<double>(held.size()),
                                    1e-12 * (std::fabs(hi) + std::fabs(lo) + 1));
                        break;
                    }
                    case VoltageHistogram:
                    case TimeHistogram: {
                        const auto& got = r.arrays[j];
                        std::vector<double> want(got.size(), 0.0);
                        double hits = 0.0;
                        for (const Input& in : held) {
                            const auto& own1 = arrayOf(in, kind);
                            hits += std::accumulate(own1.begin(), own1.end(), 0.0);
                            for (size_t i = 0; i < want.size() && i < own1.size(); ++i)
                                want[i] += own1[i];
                        }
                        EXPECT_EQ(got.size(), at.arrays[c][kind].at(record).size());
                        EXPECT_EQ(std::accumulate(got.begin(), got.end(), 0.0), hits)
                            << held.size() << " records held";
                        if (!exact) break;
                        EXPECT_EQ(got, want);
                        EXPECT_EQ(r.infos[j].relativeStartTime,
                                  at.infos[c][kind].at(record).relativeStartTime);
                        EXPECT_EQ(r.infos[j].sampleInterval,
                                  at.infos[c][kind].at(record).sampleInterval);
                        break;
                    }
                    case Average: {
                        const auto& got = r.arrays[j];
                        size_t shortest = SIZE_MAX;
                        for (const Input& in : held)
                            shortest = std::min(shortest, arrayOf(in, 0).size());
                        ASSERT_EQ(got.size(), shortest) << held.size() << " records held";
                        if (!exact) break;
                        long bad = 0;
                        for (size_t i = 0; i < shortest; ++i) {
                            double m = 0.0;
                            for (const Input& in : held) m += arrayOf(in, 0)[i];
                            m /= static_cast<double>(held.size());
                            bad += !(std::fabs(got[i] - m) <= 1e-12 * (std::fabs(m) + 1.0));
                        }
                        EXPECT_EQ(bad, 0) << "values off the mean of " << held.size() << " records";
                        break;
                    }
                    default:
                        break;
                }
            }
        }
    }
};

TEST_P(RunningSpanProperty, ResultsFollowTheModelAndAFreshReference) {
    std::map<Setting, Reference> measured;  // by setting, across seeds
    for (const uint32_t seed : GetParam().seeds) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::vector<Setting> settings;
        std::vector<Request> requests;
        std::vector<SizeQuestion> sizes;
        std::vector<Situation> situations;
        {
            TestDeviceSession session(device());
            vi = session.vi;
            ASSERT_NE(vi, VI_NULL);
            ASSERT_NO_FATAL_FAILURE(startSession());
            ASSERT_NO_FATAL_FAILURE(run(seed, settings, requests, sizes, situations));
        }
        // The references, in a session of their own once the sequence's is closed.
        std::map<int, Reference> refs;
        {
            TestDeviceSession session(device());
            vi = session.vi;
            ASSERT_NE(vi, VI_NULL);
            ASSERT_NO_FATAL_FAILURE(startSession());
            for (size_t k = 0; k < settings.size(); ++k) {
                auto it = measured.find(settings[k]);
                if (it == measured.end()) {
                    it = measured.emplace(settings[k], Reference{}).first;
                    ASSERT_NO_FATAL_FAILURE(measureReference(settings[k], it->second));
                }
                refs[static_cast<int>(k)] = it->second;
            }
        }
        // The reference session measures each setting after the others: the
        // last setting's, measured in a session of its own, is the same.
        if (!settings.empty()) {
            const Setting& last = settings.back();
            Reference alone;
            TestDeviceSession session(device());
            vi = session.vi;
            ASSERT_NE(vi, VI_NULL);
            ASSERT_NO_FATAL_FAILURE(startSession());
            ASSERT_NO_FATAL_FAILURE(measureReference(last, alone));
            ASSERT_NO_FATAL_FAILURE(expectSame(alone, measured.at(last)));
        }
        // Each situation's reference, in a session of its own.
        std::map<int, Reference> situationRefs;
        for (size_t k = 0; k < situations.size(); ++k) {
            TestDeviceSession session(device());
            vi = session.vi;
            ASSERT_NE(vi, VI_NULL);
            ASSERT_NO_FATAL_FAILURE(startSession());
            ASSERT_NO_FATAL_FAILURE(
                measureSituation(situations[k], settings, situationRefs[static_cast<int>(k)]));
        }
        vi = VI_NULL;
        check(refs, situationRefs, requests);
        checkSizes(refs, sizes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    OnBothDevices, RunningSpanProperty,
    testing::Values(SpanCase{kSimulatedDevice, {7, 19}}, SpanCase{kSimulatedDevice, {31, 53}},
                    SpanCase{kSimulatedDevice, {71, 89}}, SpanCase{kSimulatedDevice, {97, 113}},
                    SpanCase{kBoardModelDevice, {7, 19}}, SpanCase{kBoardModelDevice, {31, 53}},
                    SpanCase{kBoardModelDevice, {71, 89}}, SpanCase{kBoardModelDevice, {97, 113}}),
    spanCaseName);

}  // namespace
}  // namespace runningspanproperty
