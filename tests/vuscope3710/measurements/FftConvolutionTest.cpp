// Convolution by FFT blocks against the direct sum: within
// 1e-12 * max|x| * sum|h| at every output, across block boundaries, for
// records shorter than the filter, and for the longest filter the
// measurements take; convolve picks the direct sum for short filters.
#include "measurements/FftConvolution.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "KernelTestSupport.h"
#include "measurements/ArrayKernels.h"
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
// whole result, each against its own sum.
TEST(FftConvolution, LongestFilterAgreesWithTheDirectSum) {
    const long nh = VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX;
    const long nx = 300000;
    const std::vector<double> x = uniformNoise(nx, 3);
    const std::vector<double> h = uniformNoise(nh, 4);
    std::vector<double> y(static_cast<std::size_t>(nx + nh - 1));
    ASSERT_EQ(convolve(x.data(), nx, h.data(), nh, y.data()), kSuccess);
    const double limit = bound(x, h);
    const long total = nx + nh - 1;
    for (long k = 0; k < total; k += total / 97) {
        EXPECT_NEAR(y[static_cast<std::size_t>(k)], directAt(x, h, k), limit) << k;
    }
    EXPECT_NEAR(y.back(), directAt(x, h, total - 1), limit);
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
