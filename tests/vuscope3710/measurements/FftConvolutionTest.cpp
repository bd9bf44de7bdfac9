// Convolution by FFT blocks against the direct sum: within
// 1e-12 * max|x| * sum|h| at every output, across block boundaries, for
// records shorter than the filter, and for the longest filter the
// measurements take; beside extreme and non-finite samples, every output
// within the bound of the samples in its reach (or of the other samples
// outside every extreme one's reach), the direct sum's non-finite values,
// and 0 where no sample other than 0 reaches; convolve picks the direct sum
// for short filters.
#include "measurements/FftConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "DirectSumCheck.h"
#include "KernelTestSupport.h"
#include "measurements/ArrayKernels.h"
#include "measurements/BlockConvolution.h"
#include "measurements/FirCoefficients.h"
#include "measurements/MagnitudeLevels.h"
#include "measurements/TinySampleJoin.h"
#include "measurements/Windows.h"
#include "vuscope3710Attributes.h"

using namespace measMath;
using meastest::uniformNoise;

namespace fftconvolutiontest {

double bound(const std::vector<double>& x, const std::vector<double>& h) {
    double peak = 0, sum = 0;
    for (double v : x) peak = std::max(peak, std::fabs(v));
    for (double v : h) sum += std::fabs(v);
    return 1e-12 * peak * sum;
}

// Output k of the full convolution by its own sum.
double directAt(const std::vector<double>& x, const std::vector<double>& h, long k) {
    const long nx = static_cast<long>(x.size());
    const long nh = static_cast<long>(h.size());
    double sum = 0;
    for (long j = std::max(0L, k - nx + 1); j <= std::min(k, nh - 1); ++j)
        sum += h[static_cast<std::size_t>(j)] * x[static_cast<std::size_t>(k - j)];
    return sum;
}

struct Lengths {
    long nx;
    long nh;
};

}  // namespace fftconvolutiontest

using namespace fftconvolutiontest;

// Whole outputs against the direct sum. With nh = 129 a block takes 2^9
// points and 384 inputs: the records end on, just past and between block
// boundaries.
TEST(FftConvolution, AgreesWithTheDirectSumEverywhere) {
    const Lengths cases[] = {{1, 1}, {1, 300}, {3, 1000}, {7, 2}, {384, 129}, {385, 129}, {768, 129},
                             {1000, 129}, {5000, 64}, {20000, 4097}, {4096, 4096}};
    for (const Lengths& c : cases) {
        SCOPED_TRACE(testing::Message() << "nx=" << c.nx << " nh=" << c.nh);
        const std::vector<double> x = uniformNoise(c.nx, 1);
        const std::vector<double> h = uniformNoise(c.nh, 2);
        const long total = c.nx + c.nh - 1;
        std::vector<double> direct(static_cast<std::size_t>(total) + 1, 7.0);
        std::vector<double> fft(static_cast<std::size_t>(total) + 1, 7.0);
        ASSERT_EQ(directConvolve(x.data(), c.nx, h.data(), c.nh, direct.data()), kSuccess);
        ASSERT_EQ(fftConvolve(x.data(), c.nx, h.data(), c.nh, fft.data()), kSuccess);
        const double limit = bound(x, h);
        double worst = 0;
        for (long k = 0; k < total; ++k)
            worst = std::max(worst, std::fabs(fft[static_cast<std::size_t>(k)] - direct[static_cast<std::size_t>(k)]));
        EXPECT_LE(worst, limit);
        EXPECT_EQ(fft.back(), 7.0) << "written beyond nx + nh - 1 values";
    }
}

// The longest filter on a record of several blocks: outputs spread over the
// whole result, each against its own sum. On a record of 10^6 samples with
// one of the largest double in it, the bound of the outputs outside its
// reach is that of the other samples, and the outputs at the ends of its
// reach and just beside them are checked as well.
TEST(FftConvolution, LongestFilterAgreesWithTheDirectSum) {
    const long nh = VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX;
    const std::vector<double> h = uniformNoise(nh, 4);
    struct Case {
        long nx;
        long extremeAt;  // -1: none
    };
    for (const Case& c : {Case{300000, -1}, Case{1000000, 500003}}) {
        SCOPED_TRACE(testing::Message() << c.nx << " samples");
        std::vector<double> x = uniformNoise(c.nx, 3);
        // Within the extreme sample's reach: that of a record of DBL_MAX.
        const double limit = bound(x, h);
        const double reachLimit = bound({DBL_MAX}, h);
        std::vector<long> checked;
        const long total = c.nx + nh - 1;
        for (long k = 0; k < total; k += total / 97) checked.push_back(k);
        checked.push_back(total - 1);
        if (c.extremeAt >= 0) {
            x[static_cast<std::size_t>(c.extremeAt)] = DBL_MAX;
            for (long k : {c.extremeAt - 1, c.extremeAt, c.extremeAt + nh / 2, c.extremeAt + nh - 1,
                           c.extremeAt + nh})
                checked.push_back(k);
        }
        std::vector<double> y(static_cast<std::size_t>(total));
        ASSERT_EQ(convolve(x.data(), c.nx, h.data(), nh, y.data()), kSuccess);
        for (long k : checked) {
            const bool reached = c.extremeAt >= 0 && k >= c.extremeAt && k < c.extremeAt + nh;
            const double expected = directAt(x, h, k);
            ASSERT_TRUE(std::isfinite(y[static_cast<std::size_t>(k)])) << k;
            EXPECT_NEAR(y[static_cast<std::size_t>(k)], expected, reached ? reachLimit : limit) << k;
        }
    }
}

TEST(FftConvolution, ChosenForLongFiltersOnly) {
    EXPECT_TRUE(fftConvolutionIsFaster(1000000, VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX));
    EXPECT_TRUE(fftConvolutionIsFaster(1000000, 1025));
    EXPECT_FALSE(fftConvolutionIsFaster(1000000, 4));
    EXPECT_FALSE(fftConvolutionIsFaster(3, 1000));
    EXPECT_FALSE(fftConvolutionIsFaster(0, 1000));
    EXPECT_FALSE(fftConvolutionIsFaster(1000, 0));
    // The direct sum's exact results stay for short filters.
    const std::vector<double> x{1, 2, 1};
    const std::vector<double> h{1, -1};
    std::vector<double> y(4);
    EXPECT_EQ(convolve(x.data(), 3, h.data(), 2, y.data()), kSuccess);
    EXPECT_EQ(y, (std::vector<double>{1, 1, -1, -1}));
    EXPECT_EQ(fftConvolve(x.data(), 0, h.data(), 2, y.data()), kCountNotPositive);
    EXPECT_EQ(fftConvolve(x.data(), 3, h.data(), -1, y.data()), kCountNotPositive);
}

namespace fftconvolutiontest {

// Taps as the FIR measurement makes them: a low-pass at a tenth of the
// sampling rate, windowed (the Hanning window's end taps are 0).
std::vector<double> lowPassTaps(long taps, long (*window)(double*, long) noexcept) {
    std::vector<double> h(static_cast<std::size_t>(taps));
    std::vector<double> w(static_cast<std::size_t>(taps), 1.0);
    EXPECT_EQ(firCoefficients(lowPass, taps, h.data(), 1e6, 1e5, 0.0), kSuccess);
    window(w.data(), taps - 1);
    w.back() = w.front();
    for (std::size_t j = 0; j < h.size(); ++j) h[j] *= w[j];
    return h;
}

// y (from convolve) against the direct sum of x and h at the outputs listed
// (every output when none are), with the bounds of DirectSumCheck.
void expectAsTheDirectSum(const std::vector<double>& x, const std::vector<double>& h, const std::vector<double>& y,
                          const std::vector<long>& outputs = {}) {
    const long nx = static_cast<long>(x.size());
    const long nh = static_cast<long>(h.size());
    const convolutioncheck::DirectSumCheck check(x.data(), nx, h.data(), nh);
    long failures = 0;
    const auto compare = [&](long k) {
        const std::string why = check.mismatch(k, y[static_cast<std::size_t>(k)]);
        if (!why.empty() && failures++ < 3) ADD_FAILURE() << why;
    };
    if (outputs.empty()) {
        for (long k = 0; k < nx + nh - 1; ++k) compare(k);
    } else {
        for (long k : outputs) compare(k);
    }
    EXPECT_EQ(failures, 0) << "outputs unlike the direct sum's";
}

void convolveAndCompare(const std::vector<double>& x, const std::vector<double>& h,
                        const std::vector<long>& outputs = {}) {
    const long nx = static_cast<long>(x.size());
    const long nh = static_cast<long>(h.size());
    ASSERT_TRUE(fftConvolutionIsFaster(nx, nh)) << "the case would not test the transforms";
    std::vector<double> y(static_cast<std::size_t>(nx + nh - 1) + 1, 7.0);
    ASSERT_EQ(convolve(x.data(), nx, h.data(), nh, y.data()), kSuccess);
    EXPECT_EQ(y.back(), 7.0) << "written beyond nx + nh - 1 values";
    y.pop_back();
    expectAsTheDirectSum(x, h, y, outputs);
}

}  // namespace fftconvolutiontest

// Records with a few tiny samples, far below the rest (a sine through its
// zeros, a pulse whose falls leave a rounding residue, a window's ends, and
// such samples alone, beside larger or non-finite ones, at the record's
// ends and at the edges of the chunks whose extremes the join looks at,
// subnormal): the tiny samples are transformed with the level above,
// and the outputs they alone reach keep the direct sum within their own
// (much smaller) bound, not the rounding of the rest's transform. They are
// not joined to a level with others above it, nor to one whose magnitudes
// spread far within a block's span (noise at 1, then at 2^-40, one level
// through a ramp between): the outputs among the small ones are bounded by
// the samples near them.
TEST(FftConvolution, RecordsWithAFewTinySamplesAgreeWithTheDirectSum) {
    constexpr double kPi = 3.14159265358979323846;
    constexpr long n = 10000;
    const std::vector<double> noise = uniformNoise(n, 53);
    const auto make = [&](auto sample) {
        std::vector<double> x(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i) x[static_cast<std::size_t>(i)] = sample(i);
        return x;
    };
    const auto at = [&](long i) { return noise[static_cast<std::size_t>(i)]; };
    std::vector<double> blackman = noise;
    ASSERT_EQ(blackmanWindow(blackman.data(), n), kSuccess);
    const struct {
        const char* name;
        std::vector<double> x;
        bool joined;  // whether the tiny samples are transformed with the level above
    } cases[] = {
        {"a sine through its zeros",
         make([&](long i) { return std::sin(2.0 * kPi * static_cast<double>(i % 1000) / 1000); }), true},
        {"a pulse whose falls leave a residue, then zeros", make([&](long i) {
             const double t = static_cast<double>(i % 1000) * 1e-6;
             return t < 100e-6 ? 0.0 : std::clamp((420e-6 - t) / 20e-6, 0.0, 1.0);
         }), true},
        {"a square through 0", make([&](long i) {
             const long a = i % 1000;
             return a % 500 == 0 ? std::sin(2.0 * kPi * static_cast<double>(a) / 1000) : (a < 500 ? 1.0 : -1.0);
         }), true},
        {"noise after a Blackman window", blackman, true},
        {"tiny samples in a run after the signal", make([&](long i) {
             if (i < n / 2) return at(i);
             return i < n / 2 + 40 && i % 3 == 0 ? 1e-17 * at(i) : 0.0;
         }), true},
        {"tiny samples alone at the record's start", make([&](long i) {
             if (i < 5) return 3e-18 * (1.0 + static_cast<double>(i));
             return i < 100 ? 0.0 : at(i);
         }), true},
        {"tiny samples alone at the record's end", make([&](long i) {
             if (i >= n - 4) return -2e-19 * (1.0 + static_cast<double>(n - i));
             return i < n - 100 ? at(i) : 0.0;
         }), true},
        {"subnormal samples alone between runs of the signal", make([&](long i) {
             if (i >= 2000 && i < 2012) return DBL_TRUE_MIN * static_cast<double>(1 + i % 5) * (i % 3 == 0 ? -1.0 : 1.0);
             return (i / 1500) % 2 == 0 && i < 6000 ? at(i) : 0.0;
         }), true},
        {"tiny samples beside samples far above the rest", make([&](long i) {
             if (i % 2000 == 1000) return 1e200;
             return i % 250 == 0 ? 1e-20 * at(i) : at(i);
         }), false},
        {"tiny samples beside infinities", make([&](long i) {
             if (i == 4000) return HUGE_VAL;
             if (i == 4010 || i == 6005) return -4e-21;
             return i < 6000 ? at(i) : 0.0;
         }), true},
        {"tiny samples beside a NaN", make([&](long i) {
             if (i == 4000) return std::nan("");
             if (i == 3999 || i == 4001 || i == 6005) return 3e-21;
             return i < 6000 ? at(i) : 0.0;
         }), true},
        {"a tiny sample between single samples the taps apart, among zeros", make([&](long i) {
             // At 31, 255 and 1,001 taps: the outputs the tiny sample reaches
             // past the first sample's reach are the second's too.
             long k = 0;
             for (const long taps : {31L, 255L, 1001L}) {
                 const long first = 1000 + 3000 * k++;
                 if (i == first) return 0.5 + 0.5 * std::fabs(at(i));
                 if (i == first + 2) return 1e-17;
                 if (i == first + taps) return -0.75;
             }
             return 0.0;
         }), true},
        {"tiny samples at the edges of the join's chunks, among zeros after the signal", make([&](long i) {
             if (i < n / 2) return at(i);
             // The chunks of 49, 383 and 1,502 samples at 31, 255 and 1,001
             // taps: the last and the first sample of two chunks' pairs.
             bool edge = false;
             for (const long chunk : {49L, 383L, 1502L}) {
                 const long first = (n / 2 / chunk + 2) * chunk;
                 edge = edge || i == first - 1 || i == first || i == first + chunk - 1 || i == first + chunk;
             }
             return edge ? 1e-17 * at(i) : 0.0;
         }), true},
        {"a level spread far within a block, tiny samples at the end", make([&](long i) {
             if (i < 300) return at(i);
             if (i < 340) return std::ldexp(at(i) < 0 ? -0.75 : 0.75, -static_cast<int>(i - 299));
             if (i < 5000) return std::ldexp(0.5 + 0.5 * std::fabs(at(i)), -40) * (at(i) < 0 ? -1.0 : 1.0);
             return i >= n - 30 && i % 3 == 0 ? 1e-30 : 0.0;
         }), false},
    };
    for (const long taps : {31L, 255L, 1001L}) {
        const std::vector<double> h = lowPassTaps(taps, hammingWindow);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(taps) + " taps");
            TinySampleJoin join(n, taps, std::numeric_limits<double>::infinity());
            const MagnitudeLevels levels(c.x.data(), n, &join);
            EXPECT_EQ(join.joined(), c.joined);
            convolveAndCompare(c.x, h);
        }
    }
}

// One extreme sample in 10^5 samples of noise: a transform would spread its
// rounding (or its infinity) over every output of its block.
TEST(FftConvolution, OneExtremeSampleLeavesTheOutputsItCannotReachAsTheDirectSum) {
    constexpr long kSamples = 100000;
    constexpr long kAt = 50007;
    const double spikes[] = {DBL_MAX, 1e300, 1e30, HUGE_VAL, std::nan("")};
    for (long taps : {31L, 64L, 1001L}) {
        const std::vector<double> h = lowPassTaps(taps, hammingWindow);
        for (double spike : spikes) {
            SCOPED_TRACE(testing::Message() << taps << " taps, spike " << spike);
            std::vector<double> x = uniformNoise(kSamples, 8);
            x[kAt] = spike;
            convolveAndCompare(x, h);
        }
    }
}

// Records whose extremes are many or are the record itself: extreme
// samples beside one another, records near and at the top of the range of
// doubles, taps at either end of it, and more infinities than are added one by one
// (their outputs take the direct sum's non-finite values from the signs'
// counts), beside zero taps (an infinity times 0 is NaN).
TEST(FftConvolution, ManyExtremeSamplesAndExtremeRecordsAgreeWithTheDirectSum) {
    constexpr long kSamples = 20000;
    constexpr long kTaps = 1001;
    const std::vector<double> hanning = lowPassTaps(kTaps, hanningWindow);
    std::vector<double> positive = uniformNoise(kTaps, 9);
    for (double& v : positive) v = std::fabs(v) + 0.125;
    positive.front() = positive.back() = 0.0;
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> h;
    };
    std::vector<Case> cases;
    {
        Case c{"extremes side by side", uniformNoise(kSamples, 10), hanning};
        // Pairs within one another's reach: each output's bound is the
        // larger of the two only where both reach it.
        const std::pair<long, double> samples[] = {{3000, 1e300},      {3300, -1e200}, {6000, DBL_MAX},
                                                   {6500, 1e30},       {9000, -DBL_MAX}, {9200, 1e150},
                                                   {12000, 1e10},      {12999, -1e300}};
        for (const auto& [at, value] : samples) c.x[static_cast<std::size_t>(at)] = value;
        cases.push_back(c);
    }
    {
        Case c{"a record near the top of the range", uniformNoise(kSamples, 11), hanning};
        for (double& v : c.x) v *= 1e308;
        cases.push_back(c);
    }
    {
        // Outputs at the end of the range, where the transforms' rounding
        // would carry them beyond it.
        Case c{"a record of the largest double", std::vector<double>(kSamples, DBL_MAX),
               std::vector<double>(kTaps, 1.0 / kTaps)};
        cases.push_back(c);
        for (std::size_t i = 0; i < c.x.size(); i += 2) c.x[i] = -DBL_MAX;
        c.name = "a record of the largest doubles, alternating in sign";
        c.h = hanning;
        cases.push_back(c);
    }
    {
        // Taps far from 1 either way, on records that keep the products
        // within the range of doubles.
        Case c{"taps of the largest double", uniformNoise(kSamples, 14), hanning};
        double largest = 0;
        for (double v : c.h) largest = std::max(largest, std::fabs(v));
        for (double& v : c.h) v *= DBL_MAX / largest;
        for (double& v : c.x) v *= 1e-300;
        cases.push_back(c);
        c = Case{"subnormal taps", uniformNoise(kSamples, 15), std::vector<double>(kTaps, 4.9e-324)};
        for (double& v : c.x) v *= 1e300;
        cases.push_back(c);
    }
    for (const std::vector<double>& h : {positive, hanning}) {
        // 600 infinities, the first half positive; a NaN among them.
        Case c{h == positive ? "many infinities, positive taps" : "many infinities, low-pass taps",
               uniformNoise(kSamples, 13), h};
        for (long k = 0; k < 600; ++k) c.x[static_cast<std::size_t>(100 + 33 * k)] = k < 300 ? HUGE_VAL : -HUGE_VAL;
        c.x[100 + 33 * 450] = std::nan("");
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convolveAndCompare(c.x, c.h);
    }
}

// Records whose levels of magnitude (2^8 apart, 262 of them from the
// smallest subnormal up) are spread over all of them: each output's error is
// bounded by its own level, the highest among the samples that reach it, so
// the outputs whose level changes every few samples (levels in turn, levels
// rising again and again, each level in groups that recur every span of the
// taps) are each summed at their own level, the levels far below left out,
// and the outputs that infinities reach keep the infinities' value.
TEST(FftConvolution, LevelsSpreadOverTheRecordAgreeWithTheDirectSum) {
    constexpr long kSamples = 20000;
    constexpr long kLevels = (1023 + 1074) / 8 + 1;
    const auto level = [](long i, long l) {
        return std::ldexp(i % 2 == 0 ? 1.5 : -1.25, 8 * static_cast<int>(l) - 1074);
    };
    for (const long taps : {31L, 64L, 1001L}) {
        const std::vector<double> h = lowPassTaps(taps, hanningWindow);
        struct Case {
            const char* name;
            std::vector<double> x;
        };
        std::vector<Case> cases;
        Case c{"every level in turn", std::vector<double>(kSamples)};
        for (long i = 0; i < kSamples; ++i) c.x[static_cast<std::size_t>(i)] = level(i, i % kLevels);
        cases.push_back(c);
        c.name = "levels rising over a span of the taps, then the highest for one";
        for (long i = 0; i < kSamples; ++i) {
            const long at = i % (2 * taps);
            c.x[static_cast<std::size_t>(i)] = level(i, at < taps ? kLevels - 1 : (at - taps) * kLevels / taps);
        }
        cases.push_back(c);
        c.name = "each level in groups of three, every span of the taps";
        for (long i = 0; i < kSamples; ++i) {
            const long at = i % (taps + 1);
            const long l = at * kLevels / (taps + 1);
            c.x[static_cast<std::size_t>(i)] = at % 4 != 3 ? level(i, l) : 0.0;
        }
        cases.push_back(c);
        c.name = "every other sample +inf, the levels in turn between";
        for (long i = 0; i < kSamples; ++i)
            c.x[static_cast<std::size_t>(i)] = i % 2 == 0 ? HUGE_VAL : level(i, (i / 2) % kLevels);
        cases.push_back(c);
        c.name = "the levels in turn on every third sample, a NaN among them";
        for (long i = 0; i < kSamples; ++i)
            c.x[static_cast<std::size_t>(i)] = i % 3 == 0 ? level(i, (i / 3) % kLevels) : 0.0;
        c.x[kSamples / 2] = std::nan("");
        cases.push_back(c);
        for (const Case& r : cases) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << taps << " taps");
            fftconvolutiontest::convolveAndCompare(r.x, h);
        }
    }
}

// Records whose levels come in clusters of a few tens of samples, each
// level after the other, then silence: the outputs' level changes every
// cluster's length, each level's outputs few and their samples bunched
// within a span of the taps, so that each cluster of a window takes a short
// transform of its own (at 1001 taps, 40 and 60 samples a level, on either
// side of where the direct sum of a window costs as much as its block):
// falling, rising, falling then rising, clusters of random levels, lengths
// and gaps, clusters at the top of the range with the taps near it too,
// and an infinity and a NaN inside clusters.
TEST(FftConvolution, LevelsInClustersAgreeWithTheDirectSum) {
    constexpr long kSamples = 20000;
    constexpr long kTaps = 1001;
    constexpr long kLevels = (1023 + 1074) / 8 + 1;
    const auto level = [](long i, long l) {
        return std::ldexp(i % 2 == 0 ? 1.5 : -1.25, 8 * static_cast<int>(l) - 1074);
    };
    // Each of the levels in a cluster of `cluster` samples, then the taps'
    // length of zeros, over and over.
    const auto staircase = [&](const std::vector<long>& levels, long cluster) {
        std::vector<double> x(kSamples, 0.0);
        const long period = static_cast<long>(levels.size()) * cluster + kTaps;
        for (long i = 0; i < kSamples; ++i) {
            const long at = (i % period) / cluster;
            if (at < static_cast<long>(levels.size()))
                x[static_cast<std::size_t>(i)] = level(i, levels[static_cast<std::size_t>(at)]);
        }
        return x;
    };
    std::vector<long> falling;
    for (long l = kLevels - 1; l >= 1; --l) falling.push_back(l);
    std::vector<long> rising(falling.rbegin(), falling.rend());
    std::vector<long> valley = falling;
    valley.insert(valley.end(), rising.begin() + 1, rising.end());
    const std::vector<double> h = lowPassTaps(kTaps, hammingWindow);
    struct Case {
        std::string name;
        std::vector<double> x;
        std::vector<double> h;
    };
    std::vector<Case> cases{{"falling, 40 a level", staircase(falling, 40), h},
                            {"falling, 60 a level", staircase(falling, 60), h},
                            {"rising, 60 a level", staircase(rising, 60), h},
                            {"falling then rising, 60 a level", staircase(valley, 60), h}};
    {
        Case c{"clusters of random levels, lengths and gaps", std::vector<double>(kSamples, 0.0),
               h};
        std::mt19937_64 random(41);
        for (long i = 0; i < kSamples;) {
            const long length = 1 + static_cast<long>(random() % 100);
            const long l = 1 + static_cast<long>(random() % (kLevels - 1));
            for (long k = i; k < std::min(kSamples, i + length); ++k)
                c.x[static_cast<std::size_t>(k)] = level(k, l);
            i += length + static_cast<long>(random() % 1500);
        }
        cases.push_back(c);
    }
    {
        // The highest levels (up to 1.5 * 2^1022) against taps scaled to
        // 2^1000: outputs far beyond the range of doubles beside ones within it.
        Case c{"clusters at the top of the range, taps near it", staircase(falling, 60), h};
        for (double& v : c.h) v = std::ldexp(v, 1000);
        cases.push_back(c);
        c = Case{"an infinity and a NaN inside clusters", staircase(falling, 60), h};
        c.x[60 * 10 + 7] = -HUGE_VAL;
        c.x[60 * 200 + 30] = std::nan("");
        cases.push_back(c);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        convolveAndCompare(c.x, c.h);
    }
}

namespace fftconvolutiontest {

constexpr long kTableSamples = 100000;

// A record of the table: noise in (-1, 1) with extremes in it, and the
// edges of the extreme runs (their first sample and the one after).
struct ExtremeRecord {
    std::string name;
    std::vector<double> x;
    std::vector<long> edges;
};

// count samples of the largest double from `at` on.
ExtremeRecord burst(long count, long at = 40007) {
    ExtremeRecord r{std::to_string(count) + " samples of the largest double", uniformNoise(kTableSamples, 21), {at, at + count}};
    std::fill_n(r.x.begin() + at, count, DBL_MAX);
    return r;
}

// The records at every tap count: bursts, 1 % of the samples at 1e300
// spread over the record, and runs of 10^4 samples alternating between 0.5
// and the largest double.
std::vector<ExtremeRecord> extremeRecords() {
    std::vector<ExtremeRecord> records{burst(2000), burst(20000)};
    ExtremeRecord spread{"1 % of the samples at 1e300", uniformNoise(kTableSamples, 22), {}};
    for (long i = 37; i < kTableSamples; i += 100) spread.x[static_cast<std::size_t>(i + (i * 7919) % 61)] = 1e300;
    records.push_back(spread);
    ExtremeRecord runs{"runs alternating between 0.5 and the largest double", std::vector<double>(kTableSamples), {}};
    for (long i = 0; i < kTableSamples; ++i) runs.x[static_cast<std::size_t>(i)] = (i / 10000) % 2 == 0 ? 0.5 : DBL_MAX;
    for (long e = 10000; e < kTableSamples; e += 10000) runs.edges.push_back(e);
    records.push_back(runs);
    return records;
}

// Every output at the lengths whose direct sum is short; at 65,536 taps the
// outputs within 2 of each run's edges and ends of reach, of each block's
// first input and last output, of the record's ends, and every 61st.
std::vector<long> checkedOutputs(const ExtremeRecord& r, long nh) {
    if (nh < 65536) return {};
    const long nx = static_cast<long>(r.x.size());
    const long total = nx + nh - 1;
    std::vector<long> marks{0, nx - 1, nx, total - 1};
    for (long e : r.edges) {
        marks.push_back(e);
        marks.push_back(e + nh - 1);
    }
    const long points = 1L << BlockFilter::blockLog2(nx, nh);
    const long step = points - nh + 1;
    for (long start = 0; start < nx; start += step) {
        marks.push_back(start);
        marks.push_back(start + points - 1);
    }
    std::vector<long> outputs;
    for (long m : marks)
        for (long k = m - 2; k <= m + 2; ++k)
            if (k >= 0 && k < total) outputs.push_back(k);
    for (long k = 0; k < total; k += 61) outputs.push_back(k);
    std::sort(outputs.begin(), outputs.end());
    outputs.erase(std::unique(outputs.begin(), outputs.end()), outputs.end());
    return outputs;
}

void expectTableAgrees(long nh, long smallBurst) {
    const std::vector<double> h = lowPassTaps(nh, hammingWindow);
    std::vector<ExtremeRecord> records = extremeRecords();
    records.push_back(burst(smallBurst));
    for (const ExtremeRecord& r : records) {
        SCOPED_TRACE(testing::Message() << nh << " taps, " << r.name);
        convolveAndCompare(r.x, h, checkedOutputs(r, nh));
    }
}

}  // namespace fftconvolutiontest

// Records with more outlying samples than one by one additions would take,
// on 10^5 samples, at each tap count beside a burst one longer than the
// count of samples the transforms left out before (10,975 / 5,799 / 487 /
// 22): the outputs out of the bursts' reach keep the noise's bound, those in
// reach are finite and within the bound of the samples near them.
TEST(FftConvolutionExtremeRecords, AtThirtyOneTaps) { expectTableAgrees(31, 10975); }
TEST(FftConvolutionExtremeRecords, AtSixtyFourTaps) { expectTableAgrees(64, 5799); }
TEST(FftConvolutionExtremeRecords, AtOneThousandAndOneTaps) { expectTableAgrees(1001, 487); }
TEST(FftConvolutionExtremeRecords, AtTheTapLimit) { expectTableAgrees(VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX, 22); }

// Records of zeros with clusters of samples in them: the outputs that no
// sample other than 0 reaches are 0, as their direct sum, whatever the
// level of the samples transformed beside them (the lowest level's
// transform covers the whole record); the others within their bounds.
// Clusters at 1e-196 alone, at 1e300 alone (the record's only level), at
// both (the lowest level below a higher one), of subnormals, of -0 (which
// reach nothing), falling through every level, an infinity and a NaN among
// zeros, and noise with zeros at both ends shorter and longer than the
// taps; at the tap limit the outputs around each cluster's reach.
TEST(FftConvolution, OutputsThatNoSampleReachesAreZero) {
    constexpr long kLevels = (1023 + 1074) / 8 + 1;
    for (const long taps : {31L, 1001L, static_cast<long>(VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX)}) {
        const long n = taps < 1001 ? 20000 : 3 * taps;
        const std::vector<double> h = lowPassTaps(taps, hammingWindow);
        const std::vector<double> noise = uniformNoise(n, 41);
        // `count` samples from `at` on: noise times `scale`.
        const auto cluster = [&](std::vector<double>& x, long at, long count, double scale) {
            for (long i = at; i < at + count; ++i) x[static_cast<std::size_t>(i)] = noise[static_cast<std::size_t>(i)] * scale;
        };
        struct Case {
            const char* name;
            std::vector<double> x;
        };
        std::vector<Case> cases;
        const std::vector<double> zeros(static_cast<std::size_t>(n), 0.0);
        Case c{"a cluster at 1e-196", zeros};
        cluster(c.x, n / 4, 50, 1e-196);
        cases.push_back(c);
        c = {"clusters at 1e300", zeros};
        cluster(c.x, n / 4, 50, 1e300);
        cluster(c.x, 3 * n / 4, 7, 1e300);
        cases.push_back(c);
        c = {"a cluster at 1e-196 and one at 1e300", zeros};
        cluster(c.x, n / 4, 50, 1e-196);
        cluster(c.x, 3 * n / 4, 50, 1e300);
        cases.push_back(c);
        c = {"a cluster of subnormals", zeros};
        cluster(c.x, n / 2, 50, 0x1p-1060);
        cases.push_back(c);
        c = {"a cluster of -0 beside one at 1e300", zeros};
        for (long i = n / 4; i < n / 4 + 50; ++i) c.x[static_cast<std::size_t>(i)] = -0.0;
        cluster(c.x, 3 * n / 4, 50, 1e300);
        cases.push_back(c);
        c = {"every level falling in a burst", zeros};
        for (long l = kLevels - 1; l >= 0; --l) {
            const long i = n / 4 + (kLevels - 1 - l);
            c.x[static_cast<std::size_t>(i)] = std::ldexp(i % 2 == 0 ? 1.5 : -1.25, 8 * static_cast<int>(l) - 1074);
        }
        cases.push_back(c);
        c = {"an infinity and a NaN among zeros beside noise", zeros};
        c.x[static_cast<std::size_t>(n / 4)] = HUGE_VAL;
        c.x[static_cast<std::size_t>(n / 2)] = std::nan("");
        cluster(c.x, 3 * n / 4, 50, 1.0);
        cases.push_back(c);
        c = {"noise with zeros at both ends", noise};
        std::fill(c.x.begin(), c.x.begin() + taps / 2, 0.0);
        std::fill(c.x.end() - 2 * taps, c.x.end(), 0.0);
        cases.push_back(c);
        if (n >= 8 * taps) {
            c = {"noise with runs of zeros one shorter than the taps, as long, one longer, from a multiple of them on",
                 noise};
            std::fill_n(c.x.begin() + n / 4, taps - 1, 0.0);
            std::fill_n(c.x.begin() + n / 2 + 3, taps, 0.0);
            std::fill_n(c.x.begin() + 3 * n / 4, taps + 1, 0.0);
            std::fill_n(c.x.begin() + (n / 8 / taps) * taps, taps, 0.0);
            cases.push_back(c);
        }
        for (const Case& r : cases) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << taps << " taps");
            std::vector<double> y(static_cast<std::size_t>(n + taps - 1));
            ASSERT_EQ(fftConvolve(r.x.data(), n, h.data(), taps, y.data()), kSuccess);
            // Every output that no sample other than 0 reaches: +0.
            long last = -taps;  // the last sample other than 0 up to output k
            long wrong = 0;
            std::vector<long> edges;
            for (long k = 0; k < n + taps - 1; ++k) {
                if (k < n && r.x[static_cast<std::size_t>(k)] != 0.0) {
                    if (k - last > 1) edges.insert(edges.end(), {k - 1, k, last + taps - 1, last + taps});
                    last = k;
                }
                const double v = y[static_cast<std::size_t>(k)];
                if (k - last >= taps && !(v == 0.0 && !std::signbit(v)) && wrong++ < 3)
                    ADD_FAILURE() << "output " << k << ", which no sample reaches: " << v;
            }
            EXPECT_EQ(wrong, 0) << "outputs no sample reaches other than 0";
            edges.insert(edges.end(), {last + taps - 1, last + taps, n + taps - 2});
            std::vector<long> checked;
            for (long k : edges)
                if (k >= 0 && k < n + taps - 1) checked.push_back(k);
            // The others within their bounds: all of them below the tap limit.
            if (taps < VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX) checked.clear();
            expectAsTheDirectSum(r.x, h, y, checked);
        }
    }
}

// The transforms' path at the fewest taps, where runs of zeros lie a few
// samples from the record's ends and from one another: runs shorter than
// four samples, as long, longer, and of twice as many, after zeros at the
// record's start or none; the outputs no sample reaches are 0 and the
// others within their bounds.
TEST(FftConvolution, RunsOfZerosAtTheFewestTaps) {
    for (const long taps : {1L, 2L, 3L, 5L}) {
        const std::vector<double> h = uniformNoise(taps, 61);
        for (const long leading : {0L, 1L, 3L, 6L}) {
            for (const long run : {1L, 3L, 4L, 5L, 8L, 9L}) {
                SCOPED_TRACE(testing::Message() << taps << " taps, " << leading << " zeros first, runs of " << run);
                std::vector<double> x = uniformNoise(48, 62);
                std::fill_n(x.begin(), leading, 0.0);
                for (long at = leading + 1; at + run < 47; at += run + 3) std::fill_n(x.begin() + at, run, 0.0);
                std::vector<double> y(x.size() + static_cast<std::size_t>(taps) - 1, 7.0);
                ASSERT_EQ(fftConvolve(x.data(), static_cast<long>(x.size()), h.data(), taps, y.data()), kSuccess);
                expectAsTheDirectSum(x, h, y);
            }
        }
    }
}

// Records of one to a few samples and records shorter than the filter, of
// single extreme values (the largest doubles, subnormals, infinities, NaN,
// zeros, signs mixed), with taps at the top of the range, subnormal taps and
// taps with zeros: the transforms' path itself (whatever convolve would
// choose) against the direct sum.
TEST(FftConvolution, ShortRecordsOfExtremeSamples) {
    const double t = DBL_TRUE_MIN;
    const std::vector<std::vector<double>> records{
        {DBL_MAX},    {-t},          {HUGE_VAL},
        {std::nan("")}, {0.0},       {DBL_MAX, -DBL_MAX},
        {t, 1.0, -t}, {-HUGE_VAL, 0.0, 1e300}, {1e-300, DBL_MAX, 3 * t},
        {0.0, std::nan(""), -0.0}};
    std::vector<double> top = uniformNoise(129, 31);
    for (double& v : top) v = std::ldexp(v, 1023);
    std::vector<double> tiny(129, t);
    for (std::size_t j = 0; j < tiny.size(); j += 2) tiny[j] = -2 * t;
    std::vector<double> zeros = uniformNoise(129, 32);
    for (std::size_t j = 0; j < zeros.size(); j += 3) zeros[j] = 0.0;
    const std::vector<double> one{0x1p1023};
    const std::vector<const std::vector<double>*> tapSets{&top, &tiny, &zeros, &one};
    for (const std::vector<double>* taps : tapSets) {
        for (const std::vector<double>& base : records) {
            // The record itself, and the same values inside a record of 50
            // samples of noise (shorter than 129 taps).
            std::vector<double> longer = uniformNoise(50, 33);
            std::copy(base.begin(), base.end(), longer.begin() + 20);
            for (const std::vector<double>* x : std::vector<const std::vector<double>*>{&base, &longer}) {
                SCOPED_TRACE(testing::Message() << x->size() << " samples from " << (*x)[0] << ", "
                                                << taps->size() << " taps from " << taps->front());
                const long nx = static_cast<long>(x->size());
                const long nh = static_cast<long>(taps->size());
                std::vector<double> y(static_cast<std::size_t>(nx + nh - 1) + 1, 7.0);
                ASSERT_EQ(fftConvolve(x->data(), nx, taps->data(), nh, y.data()), kSuccess);
                EXPECT_EQ(y.back(), 7.0) << "written beyond nx + nh - 1 values";
                y.pop_back();
                expectAsTheDirectSum(*x, *taps, y);
            }
        }
    }
}
