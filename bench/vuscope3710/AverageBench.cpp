// The running average (4016) requested of the measurement library on noise
// of 10^3, 10^4 and 10^6 samples (the steady request at 10^5 too), each
// request on a new waveform, beside the same run's plain loop of the
// average's step over a record (the arithmetic alone,
// a[i] += (x[i] − a[i]) / waveforms), timed in turn: vs_plain is what
// the library's request path, the copy of the record the average keeps, the
// check for differences beyond the range and the copy of the result into
// the caller's buffer cost together. The steady request (the average holds
// earlier waveforms) and the first request of a fresh library (buffers
// allocated, nothing averaged before) are separate rows.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

#include "BenchRecords.h"
#include "SecondsPerCall.h"
#include "measurements/measLib.h"

namespace {

// The average's step over a record, as plain as it is written.
__attribute__((noinline)) void plainStep(double* __restrict a, const double* __restrict x, long n,
                                         double waveforms) {
    for (long i = 0; i < n; ++i) a[i] += (x[i] - a[i]) / waveforms;
}

using benchrecords::load;
using benchrecords::noise;

void BM_AverageSteadyBesideThePlainLoop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = noise(n);
    measArray samples;
    measLib lib(&samples);
    load(samples, x);
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    // A new waveform (of the same samples) each request.
    const auto request = [&] {
        lib.markNewWaveform();
        failed = lib.computeArray(4016, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    std::vector<double> a(n, 0.0);
    double waveforms = 1;
    const auto plain = [&] {
        plainStep(a.data(), x.data(), static_cast<long>(n), waveforms);
        waveforms += 1;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
    };
    request();
    for (auto _ : state) request();
    const auto [plainTime, requestTime] = vubench::secondsPerCallInTurn(plain, request);
    state.counters["ns/request"] = requestTime * 1e9;
    state.counters["vs_plain"] = requestTime / plainTime;
    if (failed || count != n) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageSteadyBesideThePlainLoop)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void BM_AverageFirstRequestBesideThePlainLoop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    const std::vector<double> x = noise(n);
    measArray samples;
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    std::unique_ptr<measLib> lib;
    // Each first request is followed by a plain step over the record, timed
    // alike, so that both see the same machine load.
    std::vector<double> a(n, 0.0);
    double waveforms = 1;
    using Clock = std::chrono::steady_clock;
    Clock::duration requests{}, plains{};
    int64_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lib.reset();
        lib = std::make_unique<measLib>(&samples);
        load(samples, x);  // (a library starts its samples' x axis afresh)
        lib->markNewWaveform();
        state.ResumeTiming();
        const auto start = Clock::now();
        failed = lib->computeArray(4016, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        const auto requested = Clock::now();
        plainStep(a.data(), x.data(), static_cast<long>(n), waveforms);
        waveforms += 1;
        benchmark::DoNotOptimize(a.data());
        benchmark::ClobberMemory();
        plains += Clock::now() - requested;
        requests += requested - start;
        ++taken;
    }
    const auto seconds = [&](Clock::duration d) {
        return std::chrono::duration<double>(d).count() / static_cast<double>(taken);
    };
    state.counters["ns/request"] = seconds(requests) * 1e9;
    state.counters["vs_plain"] = seconds(requests) / seconds(plains);
    if (failed || count != n) state.SkipWithError("the request failed");
}
BENCHMARK(BM_AverageFirstRequestBesideThePlainLoop)
    ->ArgName("samples")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
