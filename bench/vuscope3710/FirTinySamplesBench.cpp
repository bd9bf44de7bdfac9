// The long filters' convolution (convolve) on ordinary records that hold a
// few tiny samples, far below the rest: a sine sampled through its zeros, a
// pulse whose falling edges leave a rounding residue, a square through 0,
// and noise through the Blackman and Hanning window steps and the
// Butterworth step (its default order and cutoff), which leave such samples
// or none; a low-pass at 50 kHz of 1 MS/s (Hamming window)
// of 31, 255 and 1,001 taps, records of 10^3, 10^4 and 10^6 samples. Each
// row times, in the same run and in turn, the request and the baseline: one
// block transform of the whole record (blockConvolve) where the cost model
// chooses transforms, else the direct sum; CPU time of the thread over all
// the repetitions (request_us, baseline_us, vs_baseline). Plain noise, which
// has no tiny samples, is the reference row. A row fails
// (SkipWithError) when an output checked (every 97th and the last) is not
// the direct sum's within the bounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <limits>
#include <string>
#include <vector>

#include "measurements/ArrayKernels.h"
#include "measurements/BlockConvolution.h"
#include "measurements/FftConvolution.h"
#include "measurements/FirCoefficients.h"
#include "measurements/IirFilters.h"
#include "measurements/MagnitudeLevels.h"
#include "measurements/TinySampleJoin.h"
#include "measurements/Windows.h"
#include "vuscope3710/measurements/DirectSumCheck.h"
#include "vuscope3710/measurements/KernelTestSupport.h"

namespace {

enum Signal : int64_t {
    sine = 0,
    pulse = 1,
    square = 2,
    blackmanNoise = 3,
    hanningNoise = 4,
    butterworthNoise = 5,
    plainNoise = 6
};

constexpr long kPeriod = 1000;  // samples: 1 kHz at 1 MS/s

std::vector<double> noise(long n) {
    return meastest::uniformNoise(n, 17);
}

// The noise through a window step (the window over the record's n samples,
// as the measurement applies it).
std::vector<double> windowed(long n, long (*window)(double*, long) noexcept) {
    std::vector<double> x = noise(n);
    window(x.data(), n);
    return x;
}

std::vector<double> record(Signal which, long n) {
    std::vector<double> x(static_cast<std::size_t>(n));
    constexpr double kPi = 3.14159265358979323846;
    constexpr double dt = 1e-6;
    switch (which) {
        case sine:
            // The phase within the period: every zero crossing at a sample,
            // sin(pi) = 1.2e-16 there.
            for (long i = 0; i < n; ++i)
                x[static_cast<std::size_t>(i)] = std::sin(2.0 * kPi * static_cast<double>(i % kPeriod) / kPeriod);
            return x;
        case pulse:
            // 1 from 100 us into the period for 300 us, falling over 20 us:
            // the end of the fall computed in seconds leaves about 1e-15.
            for (long i = 0; i < n; ++i) {
                const double t = static_cast<double>(i % kPeriod) * dt;
                const double fall = (420e-6 - t) / 20e-6;
                x[static_cast<std::size_t>(i)] = t < 100e-6 ? 0.0 : std::clamp(fall, 0.0, 1.0);
            }
            return x;
        case square:
            // +1 and -1, each transition through a sample of the sine's zero.
            for (long i = 0; i < n; ++i) {
                const long at = i % kPeriod;
                x[static_cast<std::size_t>(i)] =
                    at % (kPeriod / 2) == 0 ? std::sin(2.0 * kPi * static_cast<double>(at) / kPeriod)
                                            : (at < kPeriod / 2 ? 1.0 : -1.0);
            }
            return x;
        case blackmanNoise:
            return windowed(n, measMath::blackmanWindow);
        case hanningNoise:
            return windowed(n, measMath::hanningWindow);
        case plainNoise:
            return noise(n);
        case butterworthNoise: {
            const std::vector<double> in = noise(n);
            // The Butterworth step's default order and cutoff.
            measMath::butterworthLowPass(in.data(), n, 2, x.data(), 1e6, 5e5);
            return x;
        }
    }
    return x;
}

std::vector<double> lowPass(long taps) {
    std::vector<double> h(static_cast<std::size_t>(taps)), w(static_cast<std::size_t>(taps), 1.0);
    measMath::firCoefficients(measMath::lowPass, taps, h.data(), 1e6, 5e4, 0.0);
    measMath::hammingWindow(w.data(), taps - 1);
    w.back() = w.front();
    for (std::size_t j = 0; j < h.size(); ++j) h[j] *= w[j];
    return h;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

template <typename Call>
double secondsOf(Call&& call) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(call());
    benchmark::ClobberMemory();
    return threadSeconds() - start;
}

void BM_FirTinySamples(benchmark::State& state) {
    const auto which = static_cast<Signal>(state.range(0));
    const long taps = state.range(1);
    const long n = state.range(2);
    const std::vector<double> x = record(which, n), h = lowPass(taps);
    std::vector<double> y(static_cast<std::size_t>(n + taps - 1)), base(y.size());
    const bool transforms = measMath::fftConvolutionIsFaster(n, taps);
    const auto request = [&] { return measMath::convolve(x.data(), n, h.data(), taps, y.data()); };
    const auto baseline = [&] {
        return transforms ? measMath::blockConvolve(x.data(), n, h.data(), taps, base.data())
                          : measMath::directConvolve(x.data(), n, h.data(), taps, base.data());
    };
    // Both once first: the plans and working areas made before the timing.
    request();
    baseline();
    double seconds = 0.0, baseSeconds = 0.0;
    for (auto _ : state) {
        seconds += secondsOf(request);
        baseSeconds += secondsOf(baseline);
    }
    const double iterations = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["request_us"] = seconds / iterations * 1e6;
    state.counters["baseline_us"] = baseSeconds / iterations * 1e6;
    state.counters["vs_baseline"] = seconds / baseSeconds;
    state.counters["transforms"] = transforms ? 1 : 0;
    // The levels the transforms see (after a join, at any cost) and whether the lowest joined.
    measMath::TinySampleJoin join(n, taps, std::numeric_limits<double>::infinity());
    const measMath::MagnitudeLevels levels(x.data(), n, &join);
    state.counters["levels"] = levels.count();
    state.counters["joined"] = join.joined() ? 1 : 0;
    const convolutioncheck::DirectSumCheck check(x.data(), n, h.data(), taps);
    const long total = n + taps - 1;
    std::vector<long> outputs;
    for (long k = 0; k < total; k += 97) outputs.push_back(k);
    outputs.push_back(total - 1);
    for (long k : outputs) {
        if (std::string why = check.mismatch(k, y[static_cast<std::size_t>(k)]); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
    }
}
BENCHMARK(BM_FirTinySamples)
    ->ArgNames({"signal", "taps", "samples"})
    ->ArgsProduct({{sine, pulse, square, blackmanNoise, hanningNoise, butterworthNoise, plainNoise},
                   {31, 255, 1001},
                   {1000, 10000, 1000000}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
