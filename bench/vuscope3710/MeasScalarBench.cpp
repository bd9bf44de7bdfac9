// The scalar measurements on 10^6 samples: every level and timing id requested
// on a new waveform (cold) against the same requests repeated (warm, the
// settings comparison and a cached value), and the heap allocations per
// request of the histograms, the time delay (the partner buffer) and the spectra.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "measurements/measLib.h"

namespace {

constexpr uint32_t kSamples = 1000000;

const uint32_t kLevelAndTimingIds[] = {6,    7,    5,    8,    9,    15,   1007, 1006, 1017, 1000, 1001, 1002,
                                       10,   4,    17,   16,   1003, 1004, 1005, 18,   19,   1013, 1012, 3,
                                       1015, 2,    1016, 12,   11,   14,   13,   0,    1,    1010, 1011, 1014,
                                       1018};

// Ten periods of a sine, slightly clipped so that it has flat states.
std::vector<double> waveform(double delay) {
    std::vector<double> x(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) {
        const double v = 1.2 * std::sin(6.283185307179586 * (i - delay) / 100000.0);
        x[i] = std::fmax(-1.0, std::fmin(1.0, v));
    }
    return x;
}

void load(measArray& samples, measLib& lib, const std::vector<double>& x) {
    samples.allocate(kSamples);
    std::memcpy(samples.data, x.data(), x.size() * sizeof(double));
    samples.count = kSamples;
    samples.firstX = 0;
    samples.increment = 1e-6;
    lib.markNewWaveform();
}

struct Rig {
    Rig() {
        load(samples, lib, waveform(0));
        load(partnerSamples, partner, waveform(1234.5));
        lib.settings.partner = &partner;
    }
    double requestAll() {
        double sum = 0, v = 0;
        for (uint32_t id : kLevelAndTimingIds) {
            lib.computeScalar(id, &v);
            sum += v;
        }
        return sum;
    }
    measArray samples;
    measLib lib{&samples};
    measArray partnerSamples;
    measLib partner{&partnerSamples};
};

// Cold: a new waveform before the requests; the counter warm_ratio compares
// them with the same requests answered from the cache.
void BM_LevelAndTimingCold(benchmark::State& state) {
    Rig rig;
    const auto cold = [&] {
        rig.lib.markNewWaveform();
        rig.partner.markNewWaveform();
        benchmark::DoNotOptimize(rig.requestAll());
    };
    const auto warm = [&] { benchmark::DoNotOptimize(rig.requestAll()); };
    for (auto _ : state) cold();
    const double coldSeconds = vubench::secondsPerCall(cold);
    const double warmSeconds = vubench::secondsPerCall(warm);
    state.counters["cold_ms"] = coldSeconds * 1e3;
    state.counters["warm_us"] = warmSeconds * 1e6;
    state.counters["cold_vs_warm"] = coldSeconds / warmSeconds;
}
BENCHMARK(BM_LevelAndTimingCold)->Unit(benchmark::kMillisecond);

// A ±0.5 square wave of ten periods: its average cancels to exactly 0.
std::vector<double> squareWave() {
    std::vector<double> x(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) x[i] = (i / (kSamples / 20)) % 2 != 0 ? 0.5 : -0.5;
    return x;
}

// One scalar id on a new waveform per request: argument 1 picks the record
// (0 the clipped sine, 1 the square wave).
void BM_ScalarId(benchmark::State& state) {
    const auto id = static_cast<uint32_t>(state.range(0));
    Rig rig;
    if (state.range(1) == 1) load(rig.samples, rig.lib, squareWave());
    double v = 0;
    const auto request = [&] {
        rig.lib.markNewWaveform();
        rig.lib.computeScalar(id, &v);
        benchmark::DoNotOptimize(v);
    };
    for (auto _ : state) request();
    state.counters["ns/sample"] = vubench::secondsPerCall(request) * 1e9 / kSamples;
}
BENCHMARK(BM_ScalarId)
    ->ArgNames({"id", "square"})
    ->ArgsProduct({{10, 1003, 1015, 1016, 2000, 2002, 3000, 3004}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// One id on a new waveform per request, with allocations per request.
void BM_AllocationsPerRequest(benchmark::State& state) {
    const auto id = static_cast<uint32_t>(state.range(0));
    Rig rig;
    std::vector<double> out(kSamples);
    uint32_t count = 0;
    double firstX = 0, increment = 0, v = 0;
    const auto request = [&] {
        rig.lib.markNewWaveform();
        if (id == 1014) {
            rig.lib.computeScalar(id, &v);
        } else {
            rig.lib.computeArray(id, kSamples, out.data(), &count, &firstX, &increment);
        }
        benchmark::DoNotOptimize(out.data());
    };
    request();
    const long before = vubench::allocationCount();
    for (auto _ : state) request();
    const long allocations = vubench::allocationCount() - before;
    state.counters["allocs/request"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["ns/sample"] = vubench::secondsPerCall(request) * 1e9 / kSamples;
}
BENCHMARK(BM_AllocationsPerRequest)
    ->Arg(4001)
    ->Arg(4004)
    ->Arg(1014)
    ->Arg(4003)
    ->Arg(4002)
    ->Arg(4019)
    ->Unit(benchmark::kMillisecond);

}  // namespace
