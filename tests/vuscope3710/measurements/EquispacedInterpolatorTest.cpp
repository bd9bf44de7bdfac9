// The barycentric interpolation of equally spaced samples against Neville's
// scheme (polyInterpolate), its exactness at the samples and for polynomials
// of the window's degree, and its batches.
#include "measurements/EquispacedInterpolator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

#include "KernelTestSupport.h"
#include "measurements/PolyInterpolate.h"

using namespace measMath;
using meastest::uniformNoise;

namespace equispacedtest {
constexpr long kBatch = EquispacedInterpolator::kBatch;
using measMath::fft::FftKernelSet;

// The kernel sets this processor runs, each with its name.
std::vector<std::pair<FftKernelSet, const char*>> kernelSets() {
    // The baseline set is in the list on every processor. The others are added after asking the
    // processor, since running instructions it lacks would end the test program.
    std::vector<std::pair<FftKernelSet, const char*>> sets{{FftKernelSet::baseline, "baseline kernels"}};
    if (measMath::fft::runsKernelSet(FftKernelSet::avx2)) sets.emplace_back(FftKernelSet::avx2, "AVX2 kernels");
    if (measMath::fft::runsKernelSet(FftKernelSet::avx512)) sets.emplace_back(FftKernelSet::avx512, "AVX-512 kernels");
    return sets;
}

// The reference value: Neville's scheme on the window that begins at start, with the samples at
// positions 0 to points - 1, so t counts from the window's first sample as it does in evaluate.
// The status is checked here, so a failed reference shows up as such.
double neville(const std::vector<double>& y, std::uint64_t start, long points, double t) {
    std::vector<double> xa(static_cast<std::size_t>(points));
    for (long k = 0; k < points; ++k) xa[static_cast<std::size_t>(k)] = static_cast<double>(k);
    double value = 0, dy = 0;
    EXPECT_EQ(polyInterpolate(xa.data(), y.data() + start, points, t, &value, &dy), kSuccess);
    return value;
}

}  // namespace equispacedtest

using namespace equispacedtest;

// Positions within a sample of the window's centre, where the measurement
// evaluates every window: within 1e-12 of the window's largest magnitude
// (noise samples, the hardest case); positions anywhere in windows of up to
// 11 samples too. Near the ends of long windows the problem itself is
// ill-conditioned (equally spaced samples) and neither form is accurate.
TEST(EquispacedInterpolator, AgreesWithNevilleWithinTheStatedTolerance) {
    // Both seeds are fixed, so each run sees the same samples, windows and positions.
    const std::vector<double> y = uniformNoise(400, 5);
    std::mt19937_64 random(6);
    for (const auto& [set, name] : kernelSets())
    for (long points : {1L, 2L, 3L, 4L, 6L, 11L, 21L, 51L, 101L}) {
        SCOPED_TRACE(testing::Message() << name << ", " << points << " points");
        EquispacedInterpolator interpolator(points, set);
        ASSERT_TRUE(interpolator.ok());
        const double centre = 0.5 * static_cast<double>(points - 1);
        // For 11 points the centre is 5 and the reach 5.5, which covers the whole window; for 101
        // points the positions stay between 49 and 51.
        const double reach = points <= 11 ? centre + 0.5 : 1.0;
        std::uniform_real_distribution<double> offset(-reach, reach);
        // The distribution includes its upper end, so the last possible window ends exactly at the
        // last sample: with 101 points the largest start is 299 and its last index 399.
        std::uniform_int_distribution<std::uint64_t> window(0, y.size() - static_cast<std::size_t>(points));
        for (int round = 0; round < 50; ++round) {
            std::uint64_t starts[kBatch];
            double t[kBatch];
            double out[kBatch];
            for (long b = 0; b < kBatch; ++b) {
                starts[b] = window(random);
                // The reach of short windows goes half a sample beyond both ends. Clamping brings
                // those positions back, so some fall exactly on an end sample; with one point t is
                // always 0.
                t[b] = std::clamp(centre + offset(random), 0.0, static_cast<double>(points - 1));
            }
            interpolator.evaluate(y.data(), starts, t, kBatch, out);
            for (long b = 0; b < kBatch; ++b) {
                // The tolerance scales with the window's own largest magnitude, because the
                // rounding errors of the weighted sum grow with the samples.
                double peak = 0;
                for (long k = 0; k < points; ++k) peak = std::max(peak, std::fabs(y[starts[b] + static_cast<std::size_t>(k)]));
                EXPECT_NEAR(out[b], neville(y, starts[b], points, t[b]), 1e-12 * peak)
                    << "start " << starts[b] << " t " << t[b];
            }
        }
    }
}

// At a sample's own position the barycentric formula would divide by zero, so that position needs
// an answer of its own: the sample. Between samples, a window of n points reproduces polynomials
// up to degree n - 1.
TEST(EquispacedInterpolator, ExactAtTheSamplesAndForPolynomialsOfTheWindowsDegree) {
    const std::vector<double> y = uniformNoise(300, 7);
    for (const auto& [set, name] : kernelSets())
    for (long points : {1L, 2L, 5L, 101L, EquispacedInterpolator::kMaxPoints}) {
        SCOPED_TRACE(testing::Message() << name << ", " << points << " points");
        EquispacedInterpolator interpolator(points, set);
        ASSERT_TRUE(interpolator.ok());
        // About ten positions for long windows: with 101 points the step is 11 and k runs 0, 11,
        // up to 99. Below 18 points the step is 1 and each sample is tried.
        for (long k = 0; k < points; k += std::max(1L, points / 9)) {
            // Different windows in one batch show that each position is paired with its own start.
            // The last start plus kMaxPoints must stay within the 300 samples.
            const std::uint64_t starts[] = {0, 3, 17, 40};
            const double t[] = {static_cast<double>(k), static_cast<double>(k), static_cast<double>(k),
                                static_cast<double>(k)};
            double out[4];
            interpolator.evaluate(y.data(), starts, t, 4, out);
            for (int b = 0; b < 4; ++b) EXPECT_DOUBLE_EQ(out[b], y[starts[b] + static_cast<std::size_t>(k)]) << k;
        }
    }
    // A cubic through windows of 4 and of 9 samples.
    const auto cubic = [](double u) { return 0.5 - 2 * u + 0.25 * u * u - 0.03125 * u * u * u; };
    // Four points are the fewest that fix a cubic; with nine the higher terms must cancel.
    std::vector<double> samples(40);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = cubic(static_cast<double>(i));
    for (const auto& [set, name] : kernelSets())
    for (long points : {4L, 9L}) {
        SCOPED_TRACE(name);
        EquispacedInterpolator interpolator(points, set);
        std::uint64_t starts[kBatch];
        // The starts spread from 0 to at most 29, so even a window of nine ends at index 37,
        // within the 40 samples.
        for (long b = 0; b < kBatch; ++b) starts[b] = static_cast<std::uint64_t>(b * 30 / kBatch);
        double t[kBatch];
        double out[kBatch];
        // The factor reaches 0.37 * 8 / 3, about 0.987, so t stays inside the window: at most 7.9
        // for nine points.
        for (long b = 0; b < kBatch; ++b)
            t[b] = 0.37 * static_cast<double>(b % 9) * static_cast<double>(points - 1) / 3;
        interpolator.evaluate(samples.data(), starts, t, kBatch, out);
        for (long b = 0; b < kBatch; ++b) {
            const double expected = cubic(static_cast<double>(starts[b]) + t[b]);
            // Relative for values above 1 in size and absolute below, where the cubic passes
            // through zero.
            EXPECT_NEAR(out[b], expected, 1e-13 * std::max(1.0, std::fabs(expected))) << points << " " << b;
        }
    }
}

TEST(EquispacedInterpolator, WindowSizesOutsideItsRangeAreRefusedAndShortBatchesWriteTheirCountOnly) {
    // The constructor does not report a bad size itself; callers have to ask ok() before they
    // evaluate.
    EXPECT_FALSE(EquispacedInterpolator(0).ok());
    EXPECT_FALSE(EquispacedInterpolator(-3).ok());
    EXPECT_FALSE(EquispacedInterpolator(EquispacedInterpolator::kMaxPoints + 1).ok());
    for (const auto& [set, name] : kernelSets()) {
        SCOPED_TRACE(name);
        EquispacedInterpolator interpolator(3, set);
        // The squares of 1 to 5, which three points reproduce exactly. Start 0 with t 0.5 lies at
        // 1.5, giving 2.25; start 2 with t 1.5 lies at 4.5, giving 20.25; start 1 with t 2 is the
        // sample 16.
        const std::vector<double> y{1, 4, 9, 16, 25};
        const std::uint64_t starts[] = {0, 2, 1};
        const double t[] = {0.5, 1.5, 2.0};
        // Has room for a full batch although three results are asked for, so that a write beyond
        // the count lands on a -1 and is seen.
        std::vector<double> out(kBatch, -1.0);
        interpolator.evaluate(y.data(), starts, t, 3, out.data());
        EXPECT_NEAR(out[0], 2.25, 1e-15);
        EXPECT_NEAR(out[1], 20.25, 1e-14);
        EXPECT_DOUBLE_EQ(out[2], 16.0);
        for (long b = 3; b < kBatch; ++b) EXPECT_EQ(out[static_cast<std::size_t>(b)], -1.0);
    }
}
