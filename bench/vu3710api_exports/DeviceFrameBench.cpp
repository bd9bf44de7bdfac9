// The exported device functions on a simulated session, called as a caller
// calls them: time and heap allocations per call of the attribute writes and
// reads and of a small fetch.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "vu3710API.h"

namespace {

constexpr int32_t kProductCode = 0x7820;  // model kind 7
constexpr int32_t kFetchInt16 = 2;

// A simulated session opened through the exports for one benchmark.
class OpenSession {
  public:
    explicit OpenSession(benchmark::State& state) : state_(state) {
        const int32_t code = vu3710API_OpenSimulatedSession("PXI1Slot2", "BenchDev", kProductCode,
                                                            &handle, 1, nullptr);
        if (code < 0) skip("open", code);
    }
    ~OpenSession() {
        if (handle != 0) vu3710API_CloseSession(handle, nullptr);
    }
    OpenSession(const OpenSession&) = delete;
    OpenSession& operator=(const OpenSession&) = delete;

    // Ends the benchmark with the failed step, its code and the stored text.
    void skip(const char* step, int32_t code) {
        std::string text(vu3710API_getLastErrorJSON(handle, nullptr, 0), '\0');
        if (!text.empty()) vu3710API_getLastErrorJSON(handle, text.data(), text.size());
        state_.SkipWithError(
            (std::string(step) + " failed: " + std::to_string(code) + " " + text.c_str()).c_str());
    }
    bool failed(const char* step, int32_t code) {
        if (code >= 0) return false;
        skip(step, code);
        return true;
    }

    unsigned long handle = 0;

  private:
    benchmark::State& state_;
};

// Runs call in the benchmark loop (after one checked call) and reports the
// heap allocations per call.
template <typename Call>
void measure(benchmark::State& state, OpenSession& session, const char* step, Call&& call) {
    if (state.error_occurred() || session.failed(step, call())) return;
    const long before = vubench::allocationCount();
    for (auto _ : state) benchmark::DoNotOptimize(call());
    state.counters["allocs/op"] =
        benchmark::Counter(static_cast<double>(vubench::allocationCount() - before),
                           benchmark::Counter::kAvgIterations);
}

// A write of one attribute through its typed export, two values in turn.
template <typename T, int32_t (*Set)(unsigned long, const char*, int32_t, T, vuStatus*)>
void BM_Set(benchmark::State& state, const char* channel, int32_t id, T first, T second) {
    OpenSession session(state);
    T value = first;
    measure(state, session, "set", [&] {
        value = value == first ? second : first;
        return Set(session.handle, channel, id, value, nullptr);
    });
}

// A read of one attribute through its typed export with options.
template <typename T, int32_t (*Get)(unsigned long, const char*, int32_t, int32_t, T*, vuStatus*)>
void BM_Get(benchmark::State& state, const char* channel, int32_t id, int32_t options) {
    OpenSession session(state);
    T value{};
    measure(state, session, "get",
            [&] { return Get(session.handle, channel, id, options, &value, nullptr); });
}

// The current value runs the session's verify; the desired value is the frame
// and the attribute lookup alone.
[[maybe_unused]] const bool registered = [] {
    benchmark::RegisterBenchmark("BM_SetAttributeDouble/VerticalRange",
                                 BM_Set<double, vu3710API_SetAttributeDouble>, "0",
                                 VUSCOPE_ATTR_VERTICAL_RANGE, 1.0, 2.0);
    benchmark::RegisterBenchmark("BM_GetAttributeDouble/VerticalRange",
                                 BM_Get<double, vu3710API_GetAttributeWithOptionsDouble>, "0",
                                 VUSCOPE_ATTR_VERTICAL_RANGE, 0);
    benchmark::RegisterBenchmark("BM_GetAttributeDouble/VerticalRangeDesired",
                                 BM_Get<double, vu3710API_GetAttributeWithOptionsDouble>, "0",
                                 VUSCOPE_ATTR_VERTICAL_RANGE, 1);
    benchmark::RegisterBenchmark("BM_SetAttributeInt32/FetchDataType",
                                 BM_Set<int32_t, vu3710API_SetAttributeInt32>, nullptr,
                                 VUSCOPE_ATTR_FETCH_DATA_TYPE, 1, 2);
    benchmark::RegisterBenchmark("BM_GetAttributeInt32/FetchDataType",
                                 BM_Get<int32_t, vu3710API_GetAttributeWithOptionsInt32>, nullptr,
                                 VUSCOPE_ATTR_FETCH_DATA_TYPE, 0);
    return true;
}();

// Configures one record of 1000 16-bit samples on channel "0" and initiates;
// false (the benchmark skipped) when a step fails.
bool initiateOneChannel(OpenSession& session, benchmark::State& state) {
    if (state.error_occurred()) return false;
    const unsigned long h = session.handle;
    return !(session.failed("channel", vu3710API_SetAttributeBoolean(
                                           h, "1", VUSCOPE_ATTR_CHANNEL_ENABLED, false, nullptr)) ||
             session.failed("fetch channel",
                            vu3710API_SetAttributeBoolean(
                                h, "0", VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, true, nullptr)) ||
             session.failed("record length",
                            vu3710API_SetAttributeInt64(h, nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS,
                                                        1000, nullptr)) ||
             session.failed("trigger",
                            vu3710API_SetAttributeString(h, nullptr, VUSCOPE_ATTR_TRIGGER_SOURCE,
                                                         "VAL_IMMEDIATE", nullptr)) ||
             session.failed("data type",
                            vu3710API_SetAttributeInt32(h, nullptr, VUSCOPE_ATTR_FETCH_DATA_TYPE,
                                                        kFetchInt16, nullptr)) ||
             session.failed("commit", vu3710API_Commit(h, nullptr)) ||
             session.failed("initiate", vu3710API_Initiate(h, nullptr)));
}

// The reads and writes a driver fetch makes around the device fetch, on an
// initiated session: the cache flag, a channel's enable, the record range,
// the waveform count (resolved from the fetch settings) and a fetch mark.
constexpr int32_t kFetchCacheInvalid = 1100148;

template <typename T, int32_t (*Get)(unsigned long, const char*, int32_t, int32_t, T*, vuStatus*)>
void BM_InitiatedGet(benchmark::State& state, const char* channel, int32_t id) {
    OpenSession session(state);
    if (!initiateOneChannel(session, state)) return;
    T value{};
    measure(state, session, "get",
            [&] { return Get(session.handle, channel, id, 0, &value, nullptr); });
}

void BM_InitiatedFetchMark(benchmark::State& state) {
    OpenSession session(state);
    if (!initiateOneChannel(session, state)) return;
    measure(state, session, "set", [&] {
        return vu3710API_SetAttributeBoolean(session.handle, "0",
                                             VUSCOPE_ATTR_FETCH_CHANNEL_SELECTED, true, nullptr);
    });
}

// The driver's own three device calls before each fetch: the sample count and
// type set to what they already are, then the waveform count read.
void BM_FetchPathSettingsAndCount(benchmark::State& state) {
    OpenSession session(state);
    if (!initiateOneChannel(session, state)) return;
    const unsigned long h = session.handle;
    int64_t count = 0;
    measure(state, session, "settings", [&] {
        int32_t code =
            vu3710API_SetAttributeInt64(h, "", VUSCOPE_ATTR_FETCH_NUMBER_OF_SAMPLES, 1000, nullptr);
        if (code >= 0)
            code = vu3710API_SetAttributeInt32(h, "", VUSCOPE_ATTR_FETCH_DATA_TYPE, kFetchInt16,
                                               nullptr);
        if (code >= 0)
            code = vu3710API_GetAttributeInt64(h, "", VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES,
                                               &count, nullptr);
        return code;
    });
}
BENCHMARK(BM_FetchPathSettingsAndCount);

[[maybe_unused]] const bool registeredFetchPath = [] {
    benchmark::RegisterBenchmark("BM_FetchPathGet/FetchCacheInvalid",
                                 BM_InitiatedGet<bool, vu3710API_GetAttributeWithOptionsBoolean>,
                                 "", kFetchCacheInvalid);
    benchmark::RegisterBenchmark("BM_FetchPathGet/ChannelEnabled",
                                 BM_InitiatedGet<bool, vu3710API_GetAttributeWithOptionsBoolean>,
                                 "0", VUSCOPE_ATTR_CHANNEL_ENABLED);
    benchmark::RegisterBenchmark("BM_FetchPathGet/FetchNumRecords",
                                 BM_InitiatedGet<int64_t, vu3710API_GetAttributeWithOptionsInt64>,
                                 "", VUSCOPE_ATTR_FETCH_NUM_RECORDS);
    benchmark::RegisterBenchmark("BM_FetchPathGet/FetchRecordNumber",
                                 BM_InitiatedGet<int64_t, vu3710API_GetAttributeWithOptionsInt64>,
                                 "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER);
    benchmark::RegisterBenchmark("BM_FetchPathGet/ActualFetchNumberOfSamples",
                                 BM_InitiatedGet<int64_t, vu3710API_GetAttributeWithOptionsInt64>,
                                 "", VUSCOPE_ATTR_ACTUAL_FETCH_NUMBER_OF_SAMPLES);
    benchmark::RegisterBenchmark("BM_FetchPathSet/FetchChannelSelected", BM_InitiatedFetchMark);
    return true;
}();

// One record of 1000 16-bit samples on one channel, fetched again and again.
void BM_FetchInt16(benchmark::State& state) {
    OpenSession session(state);
    if (!initiateOneChannel(session, state)) return;
    const unsigned long h = session.handle;
    std::vector<int16_t> data(1000);
    vu3710API_WaveformInfo info{};
    void* buffers[] = {data.data()};
    vu3710API_WaveformInfo* infos[] = {&info};
    measure(state, session, "fetch",
            [&] { return vu3710API_Fetch(h, buffers, infos, 5.0, nullptr); });
    if (!state.error_occurred() && info.sampleCount != 1000) {
        state.SkipWithError(
            ("fetch returned " + std::to_string(info.sampleCount) + " samples instead of 1000")
                .c_str());
    }
}
BENCHMARK(BM_FetchInt16);

}  // namespace
