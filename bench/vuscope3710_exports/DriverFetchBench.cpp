// Fetches through the driver library's exports on a simulated session, the
// library loaded at run time as a host loads it, against the device library's fetch of the same
// waveforms on a device session configured alike, in the same run:
// - vuDavuv3710_FetchBinary16 of one record of 1000 samples on "0" and "0,1":
//   calls per second, and the time a call adds to the device fetch (gate,
//   channel list, fetch marks, waveform count); the two channel counts give
//   the cost of a channel;
// - one record of 16 Mi samples on "0,1", binary 16-bit and scaled: bytes per
//   second, and the ratio to the device fetch (with caching off, its default,
//   the driver hands the caller's memory to the device and copies nothing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "AllocationCounter.h"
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

}  // namespace
