// The derivative (4007) requested of the measurement library on noise of
// 10^3, 10^4 and 10^6 samples, beside the same run's plain loop of central
// differences (the derivative as computed before its values beyond the
// range were taken again in halves), timed in turn: vs_plain is what the
// check for such values and the library's request path around the loop
// cost together.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "SecondsPerCall.h"
#include "measurements/measLib.h"

namespace {

// The central differences alone, as the derivative computed them before
// (a loop the compiler vectorises, as it does the library's).
__attribute__((noinline)) void plainDifferences(const double* x, double* out, long m, double increment) {
    const double step = 2 * increment;
    for (long i = 0; i < m; ++i) out[i] = (x[i + 2] - x[i]) / step;
}

void BM_DerivativeBesideThePlainLoop(benchmark::State& state) {
    const auto n = static_cast<uint32_t>(state.range(0));
    std::mt19937_64 random(58);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = value(random);
    measArray samples;
    measLib lib(&samples);
    samples.allocate(n);
    std::memcpy(samples.data, x.data(), n * sizeof(double));
    samples.count = n;
    samples.firstX = 0;
    samples.increment = 1e-6;
    lib.markNewWaveform();
    std::vector<double> out(n);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    bool failed = false;
    const auto request = [&] {
        failed = lib.computeArray(4007, n, out.data(), &count, &firstX, &increment) != 0 || failed;
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    const auto plain = [&] {
        plainDifferences(x.data(), out.data(), static_cast<long>(n) - 2, 1e-6);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    };
    for (auto _ : state) request();
    const auto [plainSeconds, requestSeconds] = vubench::secondsPerCallInTurn(plain, request);
    state.counters["ns/request"] = requestSeconds * 1e9;
    state.counters["vs_plain"] = requestSeconds / plainSeconds;
    if (failed || count != n - 2) state.SkipWithError("the request failed");
}
BENCHMARK(BM_DerivativeBesideThePlainLoop)->ArgName("samples")->Arg(1000)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
