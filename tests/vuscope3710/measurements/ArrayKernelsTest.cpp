/*
 * Checks the array kernels for copying, zeroing, base 2 logarithm, phase unwrapping, integration
 * and convolution against results worked out by hand or in closed form. The kernels take raw
 * pointers with counts and, log2Floor aside, return a status. Several tests fill the output with
 * known values first, to show that a refused call writes nothing. The tests share no state and can
 * run in any order.
 */
#include "measurements/ArrayKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace measMath;

TEST(ArrayKernels, CopyZeroAndLog2RejectEmptyCounts) {
    std::vector<double> a{1, 2, 3};
    std::vector<double> b{9, 9, 9};
    EXPECT_EQ(copyArray(a.data(), 0, b.data()), kCountNotPositive);
    EXPECT_EQ(zeroArray(b.data(), -1), kCountNotPositive);
    EXPECT_EQ(b, (std::vector<double>{9, 9, 9}));
    EXPECT_EQ(copyArray(a.data(), 3, b.data()), kSuccess);
    EXPECT_EQ(b, a);
    EXPECT_EQ(zeroArray(b.data(), 2), kSuccess);
    EXPECT_EQ(b, (std::vector<double>{0, 0, 3}));
    // Zero and negative numbers have no logarithm, and -1 marks them.
    EXPECT_EQ(log2Floor(0), -1);
    EXPECT_EQ(log2Floor(-8), -1);
    EXPECT_EQ(log2Floor(1), 0);
    EXPECT_EQ(log2Floor(1023), 9);
    EXPECT_EQ(log2Floor(1024), 10);
    // Needs a long of 64 bits.
    EXPECT_EQ(log2Floor(1L << 62), 62);
}

TEST(ArrayKernels, UnwrapPhaseLeavesTwoValuesAndCorrectsLaterOnes) {
    // The step of -6 is larger than pi, yet an array of two values is returned as it was.
    std::vector<double> two{3.0, -3.0};
    EXPECT_EQ(unwrapPhase(two.data(), 2), kSuccess);
    EXPECT_EQ(two, (std::vector<double>{3.0, -3.0}));

    std::vector<double> three{0.0, 3.0, -3.0};
    EXPECT_EQ(unwrapPhase(three.data(), 3), kSuccess);
    EXPECT_DOUBLE_EQ(three[0], 0.0);
    EXPECT_DOUBLE_EQ(three[1], 3.0);
    // The step from 3 to -3 is -6, so one turn is added, giving about 3.283.
    EXPECT_DOUBLE_EQ(three[2], -3.0 + 2 * kPi);

    // A descending ramp wrapped into (-pi, pi] comes back as the ramp.
    std::vector<double> ramp(40);
    std::vector<double> wrapped(40);
    for (std::size_t k = 0; k < ramp.size(); ++k) {
        // Steps of 0.9 are below pi in size, so the wrapped values determine the ramp without
        // ambiguity.
        ramp[k] = -0.9 * static_cast<double>(k);
        wrapped[k] = std::atan2(std::sin(ramp[k]), std::cos(ramp[k]));
    }
    EXPECT_EQ(unwrapPhase(wrapped.data(), 40), kSuccess);
    for (std::size_t k = 0; k < ramp.size(); ++k) EXPECT_NEAR(wrapped[k], ramp[k], 1e-12) << k;

    EXPECT_EQ(unwrapPhase(three.data(), 0), kCountNotPositive);
}

TEST(ArrayKernels, IntegrateChecksBeforeWriting) {
    std::vector<double> x{1, 2};
    std::vector<double> y{7, 7};
    // The interval is checked as well as the count, and neither refusal may touch y.
    EXPECT_EQ(integrate(x.data(), 2, y.data(), 0.0, 0, 0), kIntervalNotPositive);
    EXPECT_EQ(integrate(x.data(), 2, y.data(), -1.0, 0, 0), kIntervalNotPositive);
    EXPECT_EQ(integrate(x.data(), 0, y.data(), 1.0, 0, 0), kCountNotPositive);
    EXPECT_EQ(y, (std::vector<double>{7, 7}));
}

TEST(ArrayKernels, IntegrateWeightsOneFourOne) {
    double x = 3.0;
    double y = 0.0;
    EXPECT_EQ(integrate(&x, 1, &y, 0.5, 2.0, 5.0), kSuccess);
    // The two values passed last stand for the samples before the first and after the last: (2 +
    // 12 + 5) * 0.5 / 6, about 1.583.
    EXPECT_DOUBLE_EQ(y, (2.0 + 4 * 3.0 + 5.0) * 0.5 / 6);

    std::vector<double> ones(6, 1.0);
    std::vector<double> out(6);
    EXPECT_EQ(integrate(ones.data(), 6, out.data(), 1.0, 1.0, 1.0), kSuccess);
    // Each sample adds (1 + 4 + 1) / 6 = 1 to the running sum.
    for (std::size_t k = 0; k < out.size(); ++k) EXPECT_NEAR(out[k], k + 1.0, 1e-14);

    // In place gives the same as into another array: a ramp's integral is the sum of the samples times dt.
    std::vector<double> ramp(101);
    for (std::size_t k = 0; k < ramp.size(); ++k) ramp[k] = 0.01 * static_cast<double>(k);
    std::vector<double> apart(101);
    // Must run before the call in place, which overwrites the ramp. The end values -0.01 and 1.01
    // continue the ramp, so the weighting gives back each sample itself at the ends too.
    EXPECT_EQ(integrate(ramp.data(), 101, apart.data(), 0.01, -0.01, 1.01), kSuccess);
    EXPECT_EQ(integrate(ramp.data(), 101, ramp.data(), 0.01, -0.01, 1.01), kSuccess);
    EXPECT_EQ(ramp, apart);
    for (std::size_t k = 0; k < apart.size(); ++k) {
        const double t = 0.01 * static_cast<double>(k);
        // The sum of the samples up to k times 0.01; for k = 2 both sides are 0.0003.
        EXPECT_NEAR(apart[k], t * (t + 0.01) / 2, 1e-12) << k;
    }
}

TEST(ArrayKernels, ConvolveIsTheFullLinearConvolution) {
    const std::vector<double> x{1, 2, 3};
    const std::vector<double> h{1, -1};
    // Room for 3 + 2 - 1 outputs.
    std::vector<double> y(4, 99.0);
    EXPECT_EQ(convolve(x.data(), 3, h.data(), 0, y.data()), kCountNotPositive);
    EXPECT_EQ(convolve(x.data(), 0, h.data(), 2, y.data()), kCountNotPositive);
    EXPECT_EQ(y, std::vector<double>(4, 99.0));
    EXPECT_EQ(convolve(x.data(), 3, h.data(), 2, y.data()), kSuccess);
    // 1, 2 - 1, 3 - 2 and -3.
    EXPECT_EQ(y, (std::vector<double>{1, 1, 1, -3}));
    // Polynomial product: (1 + t)^2 * (1 - t) = 1 + t - t^2 - t^3.
    const std::vector<double> square{1, 2, 1};
    EXPECT_EQ(convolve(square.data(), 3, h.data(), 2, y.data()), kSuccess);
    EXPECT_EQ(y, (std::vector<double>{1, 1, -1, -1}));
}
