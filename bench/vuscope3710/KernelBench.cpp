// The measurements' numeric kernels on large records: the real FFT of each
// kernel set against same-run FFTW real-to-complex transforms (ESTIMATE and
// MEASURE plans, every size from 2^10 to 2^22) and a size's first use against
// its steady state, the amplitude and phase spectrum against the plain FFT,
// the IIR filters and the cascade against a copy of the samples, and the
// convolution per sample and tap. Each case reports heap
// allocations per call (the spectrum's one scratch array, the two of the
// interpolation and the two of a convolution long enough to go through the
// FFT, none elsewhere).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "FftwBaseline.h"
#include "SecondsPerCall.h"
#include "measurements/ArrayKernels.h"
#include "measurements/FftKernelChoice.h"
#include "measurements/FftPlan.h"
#include "measurements/IirCascade.h"
#include "measurements/IirFilters.h"
#include "measurements/PlannedRealFft.h"
#include "measurements/PolyInterpolate.h"
#include "measurements/RealFFT.h"

namespace {

std::vector<double> noise(long n) {
    std::mt19937_64 random(2026);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(static_cast<std::size_t>(n));
    for (double& v : x) v = value(random);
    return x;
}

void setAllocations(benchmark::State& state, long before) {
    state.counters["allocs/call"] = static_cast<double>(vubench::allocationCount() - before) /
                                    static_cast<double>(state.iterations());
}

// Copy of the input and the in-place FFT with one kernel set (baseline, AVX2,
// AVX-512); FFTW gets the same copy and its out-of-place transform, planned
// with FFTW_ESTIMATE and with FFTW_MEASURE (FftwBaseline.h). The ratios are
// medians of rounds that time the three in turn. Allocations are counted
// from the second call of the size on: the first makes its tables and
// working area.
void BM_RealFFT(benchmark::State& state, measMath::fft::FftKernelSet set) {
    const long m = state.range(0);
    const long n = 1L << m;
    if (!measMath::fft::runsKernelSet(set)) {
        state.SkipWithError("the processor lacks this kernel set's instructions");
        return;
    }
    const std::vector<double> input = noise(n);
    std::vector<double> work(input.size());
    const auto ours = [&] {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(double));
        measMath::fft::plannedRealFft(set, work.data(), m);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    };
    ours();
    const long before = vubench::allocationCount();
    for (auto _ : state) ours();
    setAllocations(state, before);

    const vubench::FftwBaseline fftw(n);
    if (!fftw.ok()) {
        state.SkipWithError("FFTW cannot plan this size");
        return;
    }
    const auto baseline = [&](vubench::FftwBaseline::Rigor rigor) {
        return [&fftw, &input, rigor] {
            std::memcpy(fftw.input(), input.data(), input.size() * sizeof(double));
            fftw.run(rigor);
            benchmark::ClobberMemory();
        };
    };
    // One untimed run of each first: the baseline's buffers are touched before timing, as ours are.
    baseline(vubench::FftwBaseline::kEstimate)();
    baseline(vubench::FftwBaseline::kMeasure)();
    const auto [estimateSeconds, measureSeconds, ourSeconds] = vubench::medianSecondsPerCallInTurn(
        7, baseline(vubench::FftwBaseline::kEstimate), baseline(vubench::FftwBaseline::kMeasure), ours);
    state.counters["ns/(N*log2N)"] = ourSeconds * 1e9 / (static_cast<double>(n) * static_cast<double>(m));
    state.counters["vs_estimate"] = ourSeconds / estimateSeconds;
    state.counters["vs_measure"] = ourSeconds / measureSeconds;
}
BENCHMARK_CAPTURE(BM_RealFFT, baseline, measMath::fft::FftKernelSet::baseline)
    ->DenseRange(10, 22, 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RealFFT, avx2, measMath::fft::FftKernelSet::avx2)
    ->DenseRange(10, 22, 1)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_RealFFT, avx512, measMath::fft::FftKernelSet::avx512)
    ->DenseRange(10, 22, 1)
    ->Unit(benchmark::kMicrosecond);

// A size's first use in a process: its tables and working area made on a
// fresh plan cache, then one transform; against the steady-state transform.
void BM_RealFFTFirstUse(benchmark::State& state) {
    const long m = state.range(0);
    const long n = 1L << m;
    const std::vector<double> input = noise(n);
    std::vector<double> work(input.size());
    const measMath::fft::FftKernelSet set = measMath::fft::bestKernelSet();
    const auto firstUse = [&] {
        measMath::fft::FftPlanCache cache;
        std::memcpy(work.data(), input.data(), input.size() * sizeof(double));
        measMath::fft::plannedRealFft(set, *cache.get(m), work.data());
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) firstUse();
    const double firstSeconds = vubench::secondsPerCall(firstUse);
    const double steadySeconds = vubench::secondsPerCall([&] {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(double));
        measMath::realFFT(work.data(), n, m);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    });
    state.counters["vs_steady"] = firstSeconds / steadySeconds;
}
BENCHMARK(BM_RealFFTFirstUse)->Arg(10)->Arg(16)->Arg(20)->Arg(22)->Unit(benchmark::kMicrosecond);

// 10^6 samples padded with zeros to 2^20, spectrum with unwrapping, against
// the plain FFT (with its copy) of the same padded record.
void BM_AmplitudePhaseSpectrum(benchmark::State& state) {
    const long n = 1L << 20;
    const long samples = 1000000;
    std::vector<double> input = noise(samples);
    input.resize(static_cast<std::size_t>(n), 0.0);
    std::vector<double> amplitude(static_cast<std::size_t>(n / 2));
    std::vector<double> phase(static_cast<std::size_t>(n / 2));
    double df = 0;
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        measMath::amplitudePhaseSpectrum(input.data(), n, samples, 1, amplitude.data(), phase.data(), 1e-9, &df);
        benchmark::DoNotOptimize(phase.data());
        benchmark::ClobberMemory();
    }
    setAllocations(state, before);
    std::vector<double> work(input.size());
    const double fftSeconds = vubench::secondsPerCall([&] {
        std::memcpy(work.data(), input.data(), input.size() * sizeof(double));
        measMath::realFFT(work.data(), n, 20);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    });
    const double spectrumSeconds = vubench::secondsPerCall([&] {
        measMath::amplitudePhaseSpectrum(input.data(), n, samples, 1, amplitude.data(), phase.data(), 1e-9, &df);
        benchmark::DoNotOptimize(phase.data());
        benchmark::ClobberMemory();
    });
    state.counters["vs_fft"] = spectrumSeconds / fftSeconds;
}
BENCHMARK(BM_AmplitudePhaseSpectrum)->Unit(benchmark::kMillisecond);

enum Filter { kButterworth, kChebyshev, kBesselCascade, kButterworthBand };

// One filter run over 10^6 samples: ns per sample, against a copy of them.
void BM_IirFilter(benchmark::State& state) {
    const auto filter = static_cast<Filter>(state.range(0));
    const long order = state.range(1);
    const long n = 1000000;
    const std::vector<double> input = noise(n);
    std::vector<double> y(input.size());
    const auto run = [&] {
        switch (filter) {
            case kButterworth:
                measMath::butterworthLowPass(input.data(), n, order, y.data(), 1.0, 0.1);
                break;
            case kChebyshev:
                measMath::chebyshevLowPass(input.data(), n, order, y.data(), 1.0, 0.1, 0.5);
                break;
            case kButterworthBand:
                measMath::butterworthBandPass(input.data(), n, order, y.data(), 1.0, 0.1, 0.2);
                break;
            case kBesselCascade: {
                measMath::iirCascade* c = measMath::newCascade(measMath::lowPass, order);
                measMath::designBessel(c, 1.0, 0.1, 0.0);
                measMath::cascadeFilter(input.data(), n, c, y.data());
                measMath::freeCascade(c);
                break;
            }
        }
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    };
    const long before = vubench::allocationCount();
    for (auto _ : state) run();
    setAllocations(state, before);
    const double filterSeconds = vubench::secondsPerCall(run);
    const double copySeconds = vubench::secondsPerCall([&] {
        std::memcpy(y.data(), input.data(), input.size() * sizeof(double));
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    });
    state.counters["ns/sample"] = filterSeconds * 1e9 / static_cast<double>(n);
    state.counters["vs_copy"] = filterSeconds / copySeconds;
}
BENCHMARK(BM_IirFilter)
    ->ArgsProduct({{kButterworth, kChebyshev, kButterworthBand, kBesselCascade}, {2, 3, 4, 5, 6, 7, 8}})
    ->Unit(benchmark::kMillisecond);

void BM_Convolve(benchmark::State& state) {
    const long taps = state.range(0);
    const long n = 1000000;
    const std::vector<double> input = noise(n);
    const std::vector<double> h = noise(taps);
    std::vector<double> y(static_cast<std::size_t>(n + taps - 1));
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        measMath::convolve(input.data(), n, h.data(), taps, y.data());
        benchmark::DoNotOptimize(y.data());
        benchmark::ClobberMemory();
    }
    setAllocations(state, before);
    state.counters["s/(sample*tap)"] = benchmark::Counter(
        static_cast<double>(n) * static_cast<double>(taps),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Convolve)->Arg(25)->Arg(101)->Arg(1001)->Unit(benchmark::kMillisecond);

// Neville interpolation through order+1 points: its two scratch arrays.
void BM_PolyInterpolate(benchmark::State& state) {
    const long points = state.range(0);
    const std::vector<double> ya = noise(points);
    std::vector<double> xa(static_cast<std::size_t>(points));
    for (long i = 0; i < points; ++i) xa[static_cast<std::size_t>(i)] = static_cast<double>(i);
    double y = 0, dy = 0;
    const long before = vubench::allocationCount();
    for (auto _ : state) {
        measMath::polyInterpolate(xa.data(), ya.data(), points, 1.3, &y, &dy);
        benchmark::DoNotOptimize(y);
    }
    setAllocations(state, before);
}
BENCHMARK(BM_PolyInterpolate)->Arg(2)->Arg(4);

}  // namespace
