// The interpolation measurement (4011): its values against Neville's scheme
// over the same windows and positions, and the limit on its result length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/PolyInterpolate.h"
#include "vuscope3710Attributes.h"

namespace meastest {
namespace {

// The measurement's values as Neville's scheme gives them: each value the
// polynomial through the order + 1 samples whose window is centred nearest
// to it, the position advancing by the result's increment.
std::vector<double> nevilleResampling(const std::vector<double>& x, double firstX, double increment, uint64_t e,
                                      double factor) {
    const auto n = static_cast<uint32_t>(x.size());
    const double d = n * factor;
    const double half = 0.5 * (static_cast<double>(e) - 1);
    const double first = firstX + half * increment;
    const double last = firstX + (n - 1 - half) * increment;
    const double step = (last - first) / (d - 1);
    const auto count = static_cast<uint32_t>(std::trunc(d));
    const uint64_t points = e + 1;
    std::vector<double> abscissae(points), c(points), dd(points), out(count);
    uint64_t s = 0;
    double u = first;
    for (uint32_t i = 0; i < count; ++i) {
        for (uint64_t k = 0; k < points; ++k) abscissae[k] = static_cast<double>(s + k) * increment + firstX;
        double dy = 0;
        measMath::polyInterpolateWith(abscissae.data(), x.data() + s, static_cast<long>(points), u, &out[i], &dy,
                                      c.data(), dd.data());
        u += step;
        while (u > firstX + (static_cast<double>(s) + 0.5 * static_cast<double>(points)) * increment &&
               s + e < n - 1)
            s += 1;
    }
    return out;
}

class MeasPolyInterpolateTest : public MeasLibFixture {};

// Records of a sine with noise; orders up to the limit; factors below one,
// whole and fractional (so that the positions do not line up with the
// samples): within 1e-12 of the record's largest magnitude (1.25).
TEST_F(MeasPolyInterpolateTest, ValuesAgreeWithNevillesScheme) {
    struct Case {
        int n;
        int32_t order;
        double factor;
    };
    const Case cases[] = {{100, 1, 5.0},  {100, 3, 2.5},  {257, 4, 0.5},  {300, 10, 3.7},
                          {500, 25, 1.0}, {600, 50, 7.3}, {1000, 100, 2.2}, {101, 100, 40.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " order=" << c.order << " factor=" << c.factor);
        const std::vector<double> x =
            generate(c.n, [](int i) { return std::sin(0.05 * i) + 0.25 * std::cos(1.7 * i * i); });
        load(x, -2.0, 0.125);
        lib.settings.polynomialInterpolationOrder = c.order;
        lib.settings.interpolationSamplingFactor = c.factor;
        const Array result = array(4011);
        ASSERT_EQ(result.status, 0);
        const std::vector<double> expected =
            nevilleResampling(x, -2.0, 0.125, static_cast<uint64_t>(c.order), c.factor);
        ASSERT_EQ(result.values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(result.values[i], expected[i], 1.25e-12) << i;
    }
}

// trunc(record length x factor) up to the stated limit is delivered; beyond
// it, a request, a size query and a processing step are refused with status
// 14 and nothing is allocated for the result.
TEST_F(MeasPolyInterpolateTest, ResultLengthBeyondTheLimitIsRefused) {
    constexpr double kLimit = VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX;
    const int atLimit = static_cast<int>(kLimit / VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX);
    struct Request {
        int n;
        double factor;
        int32_t status;
    };
    const Request requests[] = {
        {atLimit, VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX, 0},
        {atLimit + 1, VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX, 14},
        {1 << 20, 4.0, 0},
        {1 << 20, 4.000001, 14},
        {(1 << 20) + 1, 4.0, 14},
    };
    for (const Request& r : requests) {
        SCOPED_TRACE(testing::Message() << "n=" << r.n << " factor=" << r.factor);
        load(generate(r.n, [](int i) { return 0.001 * i; }));
        lib.settings.interpolationSamplingFactor = r.factor;
        const auto length = static_cast<uint32_t>(std::trunc(r.n * r.factor));
        // The size query.
        uint32_t count = 7;
        double firstX = 0, increment = 0;
        EXPECT_EQ(lib.computeArray(4011, 0, nullptr, &count, &firstX, &increment), r.status);
        EXPECT_EQ(count, r.status == 0 ? length : 0u);
        // A request for a few values.
        const Array few = array(4011, 16);
        EXPECT_EQ(few.status, r.status);
        EXPECT_EQ(few.values.size(), r.status == 0 ? 16u : 0u);
        if (r.status == 0) {
            EXPECT_NEAR(few.values[5], 0.001 * (few.firstX + 5 * few.increment), 1e-12);
        }
        // The same as a processing step.
        ASSERT_EQ(lib.addProcessingStep(4011), 0);
        load(generate(r.n, [](int i) { return 0.001 * i; }));
        EXPECT_EQ(scalar(1005).status, r.status);
        lib.clearProcessingSteps();
    }
}

}  // namespace
}  // namespace meastest
