// Fetches through the driver library's exports on a simulated session, the
// library loaded at run time as a host loads it, against the device library's fetch of the same
// waveforms on a device session configured alike, in the same run:
// - vuDavuv3710_FetchBinary16 of one record of 1000 samples on "0" and "0,1":
//   calls per second, and the time a call adds to the device fetch (gate,
//   channel list, fetch marks, waveform count); the two channel counts give
//   the cost of a channel;
// - one record of 16 Mi samples on "0,1", binary 16-bit and scaled: bytes per
//   second, and the ratio to the device fetch (with caching off, its default,
//   the driver hands the caller's memory to the device and copies nothing);
// - the first 1000 fetches of a fresh process: each repetition starts this
//   program anew twice, as a host that loads the libraries with dlopen
//   (RTLD_LAZY) and opens both sessions; one process times its first 1000
//   driver fetches, the other its first 1000 device fetches. Whatever a
//   process pays on its first calls (lazy binding, first touch of code and
//   tables, the first use of a translation or an engine path) is inside the
//   timed calls of its side;
// - the two writes of the device attribute a measurement's fetch sets and
//   clears around it, beside a device fetch of 1000 and 10^6 samples.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
#include "FreshProcess.h"
#include "SecondsPerCall.h"
#include "vuscope3710_dlopen/MainJob.h"

namespace {

using vutest::MainJobExports;
using vutest::MainJobSessions;
using vutest::MainJobShape;

const MainJobExports& loadedExports() {
    return vutest::loadedMainJobExports(VUSCOPE3710_PATH, VU3710API_PATH);
}

// A driver session and a device session of the shape, both initiated; skips
// the benchmark when a step fails.
bool open(benchmark::State& state, MainJobSessions& sessions, int32_t dataType) {
    if (!loadedExports().missing.empty()) {
        state.SkipWithError(("unresolved: " + loadedExports().missing).c_str());
        return false;
    }
    if (sessions.openDriver("PXI1Slot2", false) && sessions.openDevice("PXI1Slot3", false, dataType))
        return true;
    state.SkipWithError(sessions.failure().c_str());
    return false;
}

template <typename Sample>
void fetchAgainstDevice(benchmark::State& state, const MainJobShape& shape, int32_t dataType) {
    MainJobSessions sessions(loadedExports(), shape);
    if (!open(state, sessions, dataType)) return;
    std::vector<Sample> samples(shape.waveforms() * static_cast<size_t>(shape.recordLength));
    std::vector<vu3710API_WaveformInfo> info(shape.waveforms());
    const auto driver = [&] { return sessions.driverFetch(samples.data(), info.data()); };
    const auto device = [&] {
        return sessions.deviceFetch(samples.data(), sizeof(Sample), info.data());
    };
    if (driver() < 0) {
        state.SkipWithError(("driver fetch failed: " + sessions.driverError()).c_str());
        return;
    }
    if (device() < 0) {
        state.SkipWithError("device fetch failed");
        return;
    }
    const long allocations = vubench::allocationCount();
    for (auto _ : state) {
        benchmark::DoNotOptimize(driver());
        benchmark::ClobberMemory();
    }
    const double driverAllocations =
        static_cast<double>(vubench::allocationCount() - allocations) /
        static_cast<double>(state.iterations());
    const long deviceStart = vubench::allocationCount();
    device();
    const auto deviceAllocations = static_cast<double>(vubench::allocationCount() - deviceStart);
    const auto [perDevice, perDriver] = vubench::secondsPerCallInTurn(device, driver);
    const double bytes = static_cast<double>(samples.size() * sizeof(Sample));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(bytes));
    state.counters["calls/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["device_calls/s"] = 1.0 / perDevice;
    state.counters["added_us"] = (perDriver - perDevice) * 1e6;
    state.counters["device_MB/s"] = bytes / perDevice / 1e6;
    state.counters["driver_MB/s"] = bytes / perDriver / 1e6;
    state.counters["ratio_to_device"] = perDevice / perDriver;
    state.counters["allocs/op"] = driverAllocations;
    state.counters["device_allocs/op"] = deviceAllocations;
}

void BM_FetchBinary16Small(benchmark::State& state) {
    MainJobShape shape;
    shape.channels = static_cast<int>(state.range(0));
    shape.records = 1;
    fetchAgainstDevice<ViInt16>(state, shape, VUSCOPE_VAL_FETCH_DATA_TYPE_INT16);
}
BENCHMARK(BM_FetchBinary16Small)->ArgName("channels")->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

MainJobShape large() {
    MainJobShape shape;
    shape.records = 1;
    shape.recordLength = 16 * 1024 * 1024;
    return shape;
}

void BM_FetchBinary16Large(benchmark::State& state) {
    fetchAgainstDevice<ViInt16>(state, large(), VUSCOPE_VAL_FETCH_DATA_TYPE_INT16);
}
void BM_FetchScaledLarge(benchmark::State& state) {
    fetchAgainstDevice<ViReal64>(state, large(), VUSCOPE_VAL_FETCH_DATA_TYPE_SCALED);
}
BENCHMARK(BM_FetchBinary16Large)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FetchScaledLarge)->Unit(benchmark::kMillisecond)->Iterations(5);

// The two writes of the device's keep-read-pointers attribute (1150517) the
// driver makes around a measurement's fetch, beside a device fetch of one
// record of the given length on "0" (binary 16-bit), in turn.
void BM_KeepReadPointersWrites(benchmark::State& state) {
    constexpr int32_t kKeepReadPointers = 1150517;
    MainJobShape shape;
    shape.channels = 1;
    shape.records = 1;
    shape.recordLength = static_cast<ViInt32>(state.range(0));
    MainJobSessions sessions(loadedExports(), shape);
    if (!open(state, sessions, VUSCOPE_VAL_FETCH_DATA_TYPE_INT16)) return;
    const MainJobExports& x = loadedExports();
    std::vector<ViInt16> samples(static_cast<size_t>(shape.recordLength));
    std::vector<vu3710API_WaveformInfo> info(1);
    const auto fetch = [&] { return sessions.deviceFetch(samples.data(), sizeof(ViInt16), info.data()); };
    const auto writes = [&] {
        return x.setBoolean(sessions.device(), "", kKeepReadPointers, true, nullptr) |
               x.setBoolean(sessions.device(), "", kKeepReadPointers, false, nullptr);
    };
    if (fetch() < 0 || writes() < 0) {
        state.SkipWithError("device fetch or write failed");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(writes());
    const auto [perFetch, perWrites] = vubench::secondsPerCallInTurn(fetch, writes);
    state.counters["writes_us"] = perWrites * 1e6;
    state.counters["fetch_us"] = perFetch * 1e6;
    state.counters["writes_vs_fetch"] = perWrites / perFetch;
}
BENCHMARK(BM_KeepReadPointersWrites)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

// ---- The first fetches of a fresh process ----

constexpr int kFirstFetches = 1000;
// Set in a child of this program: "<driver|device> <channels>"; the child
// reports "<seconds> <allocations>" or "error <text>".
constexpr const char* kFirstFetchesVariable = "VU_BENCH_FIRST_FETCHES";

struct FirstFetches {
    double seconds = 0.0;
    long allocations = 0;
    std::string failure;  // empty when measured
};

// The child's work: load, open both sessions, time the first fetches of one side.
FirstFetches measureFirstFetches(bool driverSide, int channels) {
    FirstFetches result;
    void* const driverLibrary = dlopen(VUSCOPE3710_PATH, RTLD_LAZY | RTLD_LOCAL);
    void* const deviceLibrary = dlopen(VU3710API_PATH, RTLD_LAZY | RTLD_LOCAL);
    const MainJobExports exports(driverLibrary, deviceLibrary);
    if (!exports.missing.empty()) {
        result.failure = "unresolved: " + exports.missing;
        return result;
    }
    MainJobShape shape;
    shape.channels = channels;
    shape.records = 1;
    MainJobSessions sessions(exports, shape);
    if (!sessions.openDriver("PXI1Slot2", false) ||
        !sessions.openDevice("PXI1Slot3", false, VUSCOPE_VAL_FETCH_DATA_TYPE_INT16)) {
        result.failure = sessions.failure();
        return result;
    }
    const size_t waveforms = shape.waveforms();
    std::vector<ViInt16> samples(waveforms * static_cast<size_t>(shape.recordLength));
    std::vector<vu3710API_WaveformInfo> info(waveforms);
    // The device's arrays of pointers, made before the timed calls as a
    // device-library user keeps them.
    std::vector<void*> buffers(waveforms);
    std::vector<vu3710API_WaveformInfo*> infos(waveforms);
    for (size_t k = 0; k < waveforms; ++k) {
        buffers[k] = samples.data() + k * static_cast<size_t>(shape.recordLength);
        infos[k] = info.data() + k;
    }
    const char* const list = shape.channelList();
    const ViSession vi = sessions.vi();
    const unsigned long device = sessions.device();
    int failed = 0;
    const long allocations = vubench::allocationCount();
    const auto start = std::chrono::steady_clock::now();
    if (driverSide) {
        for (int i = 0; i < kFirstFetches; ++i) {
            failed += exports.fetchBinary16(vi, list, 5.0, shape.recordLength, samples.data(),
                                            info.data()) < 0;
        }
    } else {
        for (int i = 0; i < kFirstFetches; ++i)
            failed += exports.deviceFetch(device, buffers.data(), infos.data(), 5.0, nullptr) < 0;
    }
    const auto stop = std::chrono::steady_clock::now();
    result.allocations = vubench::allocationCount() - allocations;
    result.seconds = std::chrono::duration<double>(stop - start).count();
    if (failed != 0)
        result.failure = std::to_string(failed) + (driverSide ? " driver" : " device") +
                         " fetches failed" + (driverSide ? ": " + sessions.driverError() : "");
    return result;
}

// Runs in a child before main: measures, reports and ends the process
// without returning to the benchmark's main.
[[gnu::constructor]] void firstFetchesChild() {
    const char* const request = std::getenv(kFirstFetchesVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    char side[16] = "";
    int channels = 0;
    FirstFetches result;
    if (std::sscanf(request, "%15s %d", side, &channels) != 2 || channels < 1 || channels > 2)
        result.failure = std::string("bad request: ") + request;
    else
        result = measureFirstFetches(std::strcmp(side, "driver") == 0, channels);
    vubench::endChildWithReport(result.failure.empty() ? std::to_string(result.seconds) + " " +
                                                             std::to_string(result.allocations)
                                                       : "error " + result.failure);
}

// Starts this program as a child measuring one side and reads its report.
FirstFetches spawnFirstFetches(bool driverSide, int channels) {
    FirstFetches result;
    std::string report;
    if (!vubench::runFreshProcess(kFirstFetchesVariable,
                                  (driverSide ? "driver " : "device ") + std::to_string(channels),
                                  report, result.failure))
        return result;
    if (report.rfind("error ", 0) == 0 ||
        std::sscanf(report.c_str(), "%lf %ld", &result.seconds, &result.allocations) != 2)
        result.failure = report;
    return result;
}

void BM_FetchBinary16FirstFetches(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    double driverSeconds = 0.0, deviceSeconds = 0.0;
    long driverAllocations = 0, deviceAllocations = 0;
    bool driverFirst = true;
    for (auto _ : state) {
        // The two processes of a pair run in turn, first one then the other
        // side first, so that both see the same machine load.
        FirstFetches driver, device;
        if (driverFirst) {
            driver = spawnFirstFetches(true, channels);
            device = spawnFirstFetches(false, channels);
        } else {
            device = spawnFirstFetches(false, channels);
            driver = spawnFirstFetches(true, channels);
        }
        driverFirst = !driverFirst;
        if (!driver.failure.empty() || !device.failure.empty()) {
            state.SkipWithError((driver.failure + " " + device.failure).c_str());
            return;
        }
        state.SetIterationTime(driver.seconds);
        driverSeconds += driver.seconds;
        deviceSeconds += device.seconds;
        driverAllocations += driver.allocations;
        deviceAllocations += device.allocations;
    }
    const double fetches = static_cast<double>(state.iterations()) * kFirstFetches;
    state.counters["driver_us/fetch"] = driverSeconds / fetches * 1e6;
    state.counters["device_us/fetch"] = deviceSeconds / fetches * 1e6;
    state.counters["added_us"] = (driverSeconds - deviceSeconds) / fetches * 1e6;
    state.counters["ratio_to_device"] = deviceSeconds / driverSeconds;
    state.counters["allocs/op"] = static_cast<double>(driverAllocations) / fetches;
    state.counters["device_allocs/op"] = static_cast<double>(deviceAllocations) / fetches;
}
BENCHMARK(BM_FetchBinary16FirstFetches)
    ->ArgName("channels")
    ->Arg(1)
    ->Arg(2)
    ->Iterations(6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
