// The long filters' convolution at the declared limits (65,536 taps, 10^6
// samples) on records at the top of the range of doubles, against the same
// convolution of noise in (-1, 1) in the same run (vs_noise): every sample
// the largest double with a low-pass whose taps sum to just below 1, the
// same taps times 1.01 (whose outputs lie beyond the range of doubles), and
// runs of 10^5 samples alternating between 0.5 and the largest double, and
// samples that step through every level of magnitude (2^-1074 to 2^1014,
// 2^8 apart) over and over, each level spread over the whole record, the
// same levels rising in groups of 84 samples, each level once in every
// span of 65,537 samples (so that each level's samples within a small
// block's span are few enough for the direct sum), and every other sample
// +inf with the levels in turn between (every output is then decided by
// the infinities), and staircases: each level from the highest down to the
// lowest in a cluster of d contiguous samples, then 65,536 zeros, over and
// over (a burst decaying through the range of doubles, then silence), at d
// = 400, 600 and 1200 (the outputs' level falls by one every d outputs, on
// both sides of the point where a level's window costs as much by the
// direct sum as by a block), the same rising at d = 600, and falling then
// rising (a valley) at d = 600, in CPU time (request_s, noise_s). Each
// row checks its outputs against the direct sum in long double at every
// 997th output and around each run's edges, and fails (SkipWithError) when
// one is wrong.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "measurements/ArrayKernels.h"
#include "measurements/FirCoefficients.h"
#include "measurements/Windows.h"
#include "vuscope3710/measurements/DirectSumCheck.h"
#include "vuscope3710Attributes.h"

namespace {

constexpr long kSamples = 1000000;
constexpr long kTaps = VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX;
constexpr long kRun = 100000;

enum Record : int64_t {
    noise = 0,
    largest = 1,
    largestGain = 2,
    alternatingRuns = 3,
    everyLevel = 4,
    levelGroups = 5,
    infinitiesBetweenLevels = 6,
    falling400 = 7,
    falling600 = 8,
    falling1200 = 9,
    rising600 = 10,
    valley600 = 11
};

// Binary exponents 2^8 apart from the smallest subnormal's up: each starts a
// level of its own.
constexpr int kLevels = (1023 + 1074) / 8 + 1;
// The levelGroups record: in each span of kGroupSpan samples, kGroupSize
// samples of each level from its lowest up, kGroupStride apart (zeros between).
constexpr long kGroupSpan = kTaps + 1;
constexpr long kGroupSize = 84;
constexpr long kGroupStride = 250;

// A sample of level l (its sign alternating with i).
double levelSample(long i, long l) {
    return std::ldexp(i % 2 == 0 ? 1.5 : -1.25, 8 * static_cast<int>(l) - 1074);
}

// The staircases: the levels in the order given (every level above the
// lowest, the lowest the smallest subnormal's), each in a cluster of
// `cluster` samples, then kTaps zeros, repeated over the record.
void staircase(std::vector<double>& x, const std::vector<long>& levels, long cluster) {
    const long period = static_cast<long>(levels.size()) * cluster + kTaps;
    for (long i = 0; i < kSamples; ++i) {
        const long at = (i % period) / cluster;
        x[static_cast<std::size_t>(i)] = at < static_cast<long>(levels.size())
                                             ? levelSample(i, levels[static_cast<std::size_t>(at)])
                                             : 0.0;
    }
}

std::vector<long> fallingLevels() {
    std::vector<long> levels;
    for (long l = kLevels - 1; l >= 1; --l) levels.push_back(l);
    return levels;
}

// A low-pass at a twentieth of the sampling rate, Hamming window.
std::vector<double> lowPass() {
    std::vector<double> h(kTaps), w(kTaps, 1.0);
    measMath::firCoefficients(measMath::lowPass, kTaps, h.data(), 1e6, 5e4, 0.0);
    measMath::hammingWindow(w.data(), kTaps - 1);
    w.back() = w.front();
    for (long j = 0; j < kTaps; ++j) h[static_cast<std::size_t>(j)] *= w[static_cast<std::size_t>(j)];
    return h;
}

std::vector<double> record(Record which) {
    std::vector<double> x(kSamples, DBL_MAX);
    if (which == noise) {
        std::mt19937_64 random(96);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        for (double& v : x) v = value(random);
    } else if (which == alternatingRuns) {
        for (long i = 0; i < kSamples; ++i)
            if ((i / kRun) % 2 == 0) x[static_cast<std::size_t>(i)] = 0.5;
    } else if (which == everyLevel) {
        for (long i = 0; i < kSamples; ++i) x[static_cast<std::size_t>(i)] = levelSample(i, i % kLevels);
    } else if (which == levelGroups) {
        for (long i = 0; i < kSamples; ++i) {
            const long at = i % kGroupSpan;
            const long level = at / kGroupStride;
            x[static_cast<std::size_t>(i)] = level < kLevels && at % kGroupStride < kGroupSize ? levelSample(i, level) : 0.0;
        }
    } else if (which == infinitiesBetweenLevels) {
        for (long i = 0; i < kSamples; ++i)
            x[static_cast<std::size_t>(i)] = i % 2 == 0 ? HUGE_VAL : levelSample(i, (i / 2) % kLevels);
    } else if (which == falling400 || which == falling600 || which == falling1200) {
        staircase(x, fallingLevels(), which == falling400 ? 400 : which == falling600 ? 600 : 1200);
    } else if (which == rising600) {
        std::vector<long> levels = fallingLevels();
        std::reverse(levels.begin(), levels.end());
        staircase(x, levels, 600);
    } else if (which == valley600) {
        std::vector<long> levels = fallingLevels();
        for (long l = 2; l < kLevels; ++l) levels.push_back(l);
        staircase(x, levels, 600);
    }
    return x;
}

// The CPU time of one convolution (it runs on the calling thread): on a
// loaded machine the wall-clock time of the two records would measure the
// load as much as the work.
double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double secondsOf(const std::vector<double>& x, const std::vector<double>& h, std::vector<double>& y) {
    const double start = threadSeconds();
    benchmark::DoNotOptimize(measMath::convolve(x.data(), kSamples, h.data(), kTaps, y.data()));
    return threadSeconds() - start;
}

// The clusters' length of a staircase (0 for the other records).
long clusterOf(Record which) {
    switch (which) {
        case falling400:
            return 400;
        case falling600:
        case rising600:
        case valley600:
            return 600;
        case falling1200:
            return 1200;
        default:
            return 0;
    }
}

// The first output unlike the direct sum among those checked, or "".
std::string firstMismatch(Record which, const std::vector<double>& x, const std::vector<double>& h,
                          const std::vector<double>& y) {
    const convolutioncheck::DirectSumCheck check(x.data(), kSamples, h.data(), kTaps);
    std::vector<long> outputs;
    const long total = kSamples + kTaps - 1;
    for (long k = 0; k < total; k += 997) outputs.push_back(k);
    const auto edges = [&](long edge) {
        for (long k :
             {edge - 2, edge, edge + 2, edge + kTaps - 3, edge + kTaps - 1, edge + kTaps + 1})
            if (k >= 0 && k < total) outputs.push_back(k);
    };
    for (long edge = 0; edge <= kSamples; edge += kRun) edges(edge);
    // A staircase's outputs change level at each cluster's first sample and
    // at the end of its reach: those of the first two periods.
    if (const long cluster = clusterOf(which); cluster > 0)
        for (long edge = cluster; edge < 2 * (kLevels * cluster + kTaps) && edge < kSamples;
             edge += cluster)
            edges(edge);
    outputs.push_back(total - 1);
    for (long k : outputs)
        if (std::string why = check.mismatch(k, y[static_cast<std::size_t>(k)]); !why.empty()) return why;
    return {};
}

void BM_FirExtremeRecord(benchmark::State& state) {
    const auto which = static_cast<Record>(state.range(0));
    std::vector<double> h = lowPass();
    if (which == largestGain)
        for (double& v : h) v *= 1.01;
    const std::vector<double> x = record(which);
    const std::vector<double> plain = record(noise);
    std::vector<double> y(kSamples + kTaps - 1);
    // The noise's time in this run, the least of three.
    double noiseSeconds = secondsOf(plain, h, y);
    for (int i = 0; i < 2; ++i) noiseSeconds = std::min(noiseSeconds, secondsOf(plain, h, y));
    double seconds = 0;
    for (auto _ : state) seconds += secondsOf(x, h, y);
    seconds /= static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    double tapSum = 0;
    for (double v : h) tapSum += v;
    state.counters["request_s"] = seconds;
    state.counters["noise_s"] = noiseSeconds;
    state.counters["vs_noise"] = seconds / noiseSeconds;
    state.counters["tap_sum"] = tapSum;
    if (const std::string why = firstMismatch(which, x, h, y); !why.empty())
        state.SkipWithError(why.c_str());
}
BENCHMARK(BM_FirExtremeRecord)
    ->ArgName("record")
    ->Arg(noise)
    ->Arg(largest)
    ->Arg(largestGain)
    ->Arg(alternatingRuns)
    ->Arg(everyLevel)
    ->Arg(levelGroups)
    ->Arg(infinitiesBetweenLevels)
    ->Arg(falling400)
    ->Arg(falling600)
    ->Arg(falling1200)
    ->Arg(rising600)
    ->Arg(valley600)
    ->Unit(benchmark::kMillisecond);

}  // namespace
