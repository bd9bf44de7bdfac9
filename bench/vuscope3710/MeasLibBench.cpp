// The measurement library on 10^6 samples: a chain of four processing steps
// (gain, offset, Hanning window, Butterworth order 4) run on each new
// waveform, and each array measurement alone, in ns per sample and against a
// same-run copy of the samples, with heap allocations per request (the step
// runner's work buffer, the channel arithmetic's partner buffer, the
// interpolation's one scratch).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "measurements/measLib.h"

namespace {

constexpr uint32_t kSamples = 1000000;

std::vector<double> waveform() {
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(kSamples);
    for (double& v : x) v = value(random);
    return x;
}

void load(measArray& samples, measLib& lib, const std::vector<double>& x) {
    samples.allocate(static_cast<uint32_t>(x.size()));
    std::memcpy(samples.data, x.data(), x.size() * sizeof(double));
    samples.count = static_cast<uint32_t>(x.size());
    samples.firstX = 0;
    samples.increment = 1e-6;
    lib.markNewWaveform();
}

double copySeconds(const std::vector<double>& x, std::vector<double>& out) {
    return vubench::secondsPerCall([&] {
        std::memcpy(out.data(), x.data(), x.size() * sizeof(double));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    });
}

void report(benchmark::State& state, double seconds, double baseline, long allocations) {
    state.counters["ns/sample"] = seconds * 1e9 / kSamples;
    state.counters["vs_copy"] = seconds / baseline;
    state.counters["allocs/request"] =
        static_cast<double>(allocations) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// Refill, then the processed waveform (id 4000) through the four steps.
void BM_StepChain(benchmark::State& state) {
    const std::vector<double> x = waveform();
    std::vector<double> out(kSamples);
    measArray samples;
    measLib lib(&samples);
    lib.settings.arrayGain = 2;
    lib.addProcessingStep(4026);
    lib.settings.arrayOffset = 0.5;
    lib.addProcessingStep(4025);
    lib.addProcessingStep(4009);
    lib.settings.filterOrder = 4;
    lib.settings.filterCutoffFrequency = 50000;
    lib.addProcessingStep(4017);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    const auto request = [&] {
        load(samples, lib, x);
        lib.computeArray(4000, kSamples, out.data(), &count, &firstX, &increment);
        benchmark::DoNotOptimize(out.data());
    };
    request();
    const long before = vubench::allocationCount();
    for (auto _ : state) request();
    const long allocations = vubench::allocationCount() - before;
    report(state, vubench::secondsPerCall(request), copySeconds(x, out), allocations);
}
BENCHMARK(BM_StepChain)->Unit(benchmark::kMillisecond);

// One array measurement per request on fixed samples.
void BM_ArrayId(benchmark::State& state) {
    const auto id = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = waveform();
    measArray samples;
    measLib lib(&samples);
    measArray partnerSamples;
    measLib partner(&partnerSamples);
    load(samples, lib, x);
    load(partnerSamples, partner, x);
    lib.settings.partner = &partner;
    lib.settings.filterCutoffFrequency = 50000;
    lib.settings.polynomialInterpolationOrder = 3;
    lib.settings.interpolationSamplingFactor = 4;  // 4 * 10^6 values, within the result length limit
    const uint32_t capacity = id == 4011 ? 4 * kSamples : kSamples;
    std::vector<double> out(capacity);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    const auto request = [&] {
        lib.computeArray(id, capacity, out.data(), &count, &firstX, &increment);
        benchmark::DoNotOptimize(out.data());
    };
    request();
    const long before = vubench::allocationCount();
    for (auto _ : state) request();
    const long allocations = vubench::allocationCount() - before;
    std::vector<double> copy(kSamples);
    report(state, vubench::secondsPerCall(request), copySeconds(x, copy), allocations);
}
BENCHMARK(BM_ArrayId)
    ->DenseRange(4006, 4018)
    ->DenseRange(4020, 4027)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
