// The measurement library on 10^6 samples: a chain of four processing steps
// (gain, offset, Hanning window, Butterworth order 4) run on each new
// waveform, and each array measurement alone, in ns per sample and against a
// same-run copy of the samples, with heap allocations per request (the step
// runner's work buffer, the channel arithmetic's partner buffer, the
// interpolation's one scratch). And one request at the measurement limits:
// the FIR filter of the most taps (on noise, and with one sample of the
// largest double in it) and the interpolation of the highest order with the
// longest result, each against a same-run reference scaled to the same work
// (the direct sum on a short record, Neville's scheme for a few values),
// with the process's peak resident size (run the row alone to read its own).
// And requests on 10^3 samples, where the library's work around the
// samples' own shows.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "measurements/ArrayKernels.h"
#include "measurements/PolyInterpolate.h"
#include "measurements/measLib.h"
#include "vuscope3710Attributes.h"

namespace {

constexpr uint32_t kSamples = 1000000;

std::vector<double> waveform() {
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(kSamples);
    for (double& v : x) v = value(random);
    return x;
}

// A ±0.5 square wave of ten periods.
std::vector<double> squareWave() {
    std::vector<double> x(kSamples);
    for (uint32_t i = 0; i < kSamples; ++i) x[i] = (i / (kSamples / 20)) % 2 != 0 ? 0.5 : -0.5;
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

// One array measurement per request on fixed samples: noise, or with a
// second argument of 1 the square wave.
void BM_ArrayId(benchmark::State& state) {
    const auto id = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = state.range(1) == 1 ? squareWave() : waveform();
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
    ->ArgNames({"id", "square"})
    ->ArgsProduct({benchmark::CreateDenseRange(4006, 4018, 1), {0}})
    ->ArgsProduct({benchmark::CreateDenseRange(4020, 4027, 1), {0}})
    ->Args({4000, 0})
    ->ArgsProduct({{4007, 4011, 4016, 4017, 4018}, {1}})
    ->Unit(benchmark::kMillisecond);

// Requests on a short record (10^3 noise samples), each on a new
// waveform: the dB spectrum (4019), the FFT amplitude (1009), and three
// element-wise steps (gain, offset, gain) then the DC estimate (1013), in
// ns per request and against a same-run copy of the record, where the
// library's own work per request (the steps' bookkeeping, the checks
// before a transform) shows beside the samples' work.
void BM_ShortRecord(benchmark::State& state) {
    constexpr uint32_t kShort = 1000;
    const int which = static_cast<int>(state.range(0));
    std::vector<double> x = waveform();
    x.resize(kShort);
    measArray samples;
    measLib lib(&samples);
    if (which == 2) {
        lib.settings.arrayGain = 2;
        lib.addProcessingStep(4026);
        lib.settings.arrayOffset = 0.5;
        lib.addProcessingStep(4025);
        lib.settings.arrayGain = 0.5;
        lib.addProcessingStep(4026);
    }
    load(samples, lib, x);
    std::vector<double> out(kShort);
    uint32_t count = 0;
    double firstX = 0, increment = 0, value = 0;
    const auto request = [&] {
        lib.markNewWaveform();
        if (which == 0) {
            lib.computeArray(4019, kShort, out.data(), &count, &firstX, &increment);
        } else {
            lib.computeScalar(which == 1 ? 1009 : 1013, &value);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(value);
    };
    request();
    for (auto _ : state) request();
    std::vector<double> copy(kShort);
    const double seconds = vubench::secondsPerCall(request);
    state.counters["ns/request"] = seconds * 1e9;
    state.counters["vs_copy"] = seconds / copySeconds(x, copy);
}
BENCHMARK(BM_ShortRecord)
    ->ArgName("dB_amplitude_steps")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMicrosecond);

template <typename Call>
double secondsOf(Call&& call) {
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times request once per iteration; reports its seconds against the
// reference's, the peak resident size, and an error when it failed.
template <typename Request>
void reportAgainstReference(benchmark::State& state, Request&& request, double referenceSeconds) {
    double seconds = 0;
    bool failed = false;
    for (auto _ : state) seconds += secondsOf([&] { failed = request() != 0 || failed; });
    seconds /= static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["request_s"] = seconds;
    state.counters["reference_s"] = referenceSeconds;
    state.counters["reference/request"] = referenceSeconds / seconds;
    state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (failed) state.SkipWithError("the request failed");
}

// The FIR filter (4021) of the most taps, low-pass; the reference is the
// direct sum of as many taps over 4096 samples, times 10^6 / 4096. With the
// argument 1 one sample in the middle of the record is 1.7976931348623157e308
// (what a division by a partner's 0 gives), whose contributions the
// convolution adds by the direct sum beside its transforms.
void BM_FirFilterAtTheTapLimit(benchmark::State& state) {
    std::vector<double> x = waveform();
    if (state.range(0) != 0) x[kSamples / 2] = std::numeric_limits<double>::max();
    measArray samples;
    measLib lib(&samples);
    load(samples, lib, x);
    constexpr long kTaps = VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX;
    lib.settings.filterTaps = kTaps;
    lib.settings.filterCutoffFrequency = 50000;
    constexpr long kShort = 4096;
    std::vector<double> y(kShort + kTaps - 1);
    const double direct = secondsOf([&] { measMath::directConvolve(x.data(), kShort, x.data(), kTaps, y.data()); });
    benchmark::DoNotOptimize(y.data());
    std::vector<double> out(kSamples);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    reportAgainstReference(
        state, [&] { return lib.computeArray(4021, kSamples, out.data(), &count, &firstX, &increment); },
        direct * kSamples / kShort);
}
BENCHMARK(BM_FirFilterAtTheTapLimit)->ArgName("extreme_sample")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The interpolation (4011) of the highest order with the longest result; the
// reference is Neville's scheme through as many samples for 4096 values,
// times the result length / 4096.
void BM_InterpolationAtTheResultLimit(benchmark::State& state) {
    const std::vector<double> x = waveform();
    measArray samples;
    measLib lib(&samples);
    load(samples, lib, x);
    constexpr uint32_t kLength = VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX;
    constexpr long kPoints = VUSCOPE_VAL_MEAS_POLYNOMIAL_INTERPOLATION_ORDER_MAX + 1;
    lib.settings.polynomialInterpolationOrder = kPoints - 1;
    lib.settings.interpolationSamplingFactor = static_cast<double>(kLength) / kSamples;
    constexpr long kFew = 4096;
    std::vector<double> xa(kPoints), c(kPoints), d(kPoints);
    for (long k = 0; k < kPoints; ++k) xa[static_cast<std::size_t>(k)] = static_cast<double>(k);
    double sum = 0;
    const double neville = secondsOf([&] {
        for (long i = 0; i < kFew; ++i) {
            double value = 0, dy = 0;
            measMath::polyInterpolateWith(xa.data(), x.data() + i, kPoints, 50.0 + 0.37 * static_cast<double>(i % 3),
                                          &value, &dy, c.data(), d.data());
            sum += value;
        }
    });
    benchmark::DoNotOptimize(sum);
    std::vector<double> out(kLength);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    reportAgainstReference(
        state,
        [&] {
            const int32_t status = lib.computeArray(4011, kLength, out.data(), &count, &firstX, &increment);
            return status != 0 ? status : count == kLength ? 0 : -1;
        },
        neville * kLength / kFew);
}
BENCHMARK(BM_InterpolationAtTheResultLimit)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
