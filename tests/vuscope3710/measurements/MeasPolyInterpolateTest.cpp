// The interpolation measurement (4011): its values against Neville's scheme
// over the same windows and positions, and the limit on its result length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/EquispacedInterpolator.h"
#include "measurements/PolyInterpolate.h"
#include "measurements/RecordScale.h"
#include "vuscope3710Attributes.h"

namespace meastest {
namespace {

// Each of the measurement's values in turn: value(s, u) for the value at
// abscissa u, whose window of order + 1 samples starts at s (the one centred
// nearest to it, the abscissa advancing by the result's increment).
template <typename Value>
std::vector<double> resampling(uint32_t n, double firstX, double increment, uint64_t e,
                               double factor, Value value) {
    const double d = n * factor;
    const double half = 0.5 * (static_cast<double>(e) - 1);
    const double first = firstX + half * increment;
    const double last = firstX + (n - 1 - half) * increment;
    const double step = (last - first) / (d - 1);
    const auto count = static_cast<uint32_t>(std::trunc(d));
    const uint64_t points = e + 1;
    std::vector<double> out(count);
    uint64_t s = 0;
    double u = first;
    for (uint32_t i = 0; i < count; ++i) {
        out[i] = value(s, u);
        u += step;
        while (u > firstX + (static_cast<double>(s) + 0.5 * static_cast<double>(points)) * increment &&
               s + e < n - 1)
            s += 1;
    }
    return out;
}

// The measurement's values as Neville's scheme gives them.
std::vector<double> nevilleResampling(const std::vector<double>& x, double firstX, double increment,
                                      uint64_t e, double factor) {
    const uint64_t points = e + 1;
    std::vector<double> abscissae(points), c(points), dd(points);
    return resampling(
        static_cast<uint32_t>(x.size()), firstX, increment, e, factor, [&](uint64_t s, double u) {
            for (uint64_t k = 0; k < points; ++k)
                abscissae[k] = static_cast<double>(s + k) * increment + firstX;
            double y = 0, dy = 0;
            measMath::polyInterpolateWith(abscissae.data(), x.data() + s, static_cast<long>(points),
                                          u, &y, &dy, c.data(), dd.data());
            return y;
        });
}

// The measurement's values decided from the whole record before any value:
// its largest magnitude picks the plain values, those of the samples brought
// near 1 (every magnitude below 2^-256), or the plain values with the ones
// lost to an overflow evaluated again from the samples brought near 1.
std::vector<double> wholeRecordResampling(const std::vector<double>& x, double firstX,
                                          double increment, uint64_t e, double factor) {
    const auto n = static_cast<uint32_t>(x.size());
    const double largest = measScale::largestMagnitude(x.data(), n);
    const measScale::RecordScale scale = measScale::RecordScale::forExtremeMagnitude(largest);
    const bool small = scale.scales() && !(largest > measScale::kLargeMagnitude);
    std::vector<double> scaled(x);
    for (double& v : scaled) v = scale.down(v);
    measMath::EquispacedInterpolator interpolator(static_cast<long>(e + 1));
    return resampling(n, firstX, increment, e, factor, [&](uint64_t s, double u) {
        const double t = (u - (static_cast<double>(s) * increment + firstX)) / increment;
        double value = 0;
        interpolator.evaluate(small ? scaled.data() : x.data(), &s, &t, 1, &value);
        if (small || (scale.scales() && !std::isfinite(value))) {
            double again = value;
            if (!small) interpolator.evaluate(scaled.data(), &s, &t, 1, &again);
            value = scale.up(again);
        }
        return value;
    });
}

class MeasPolyInterpolateTest : public MeasLibFixture {
  protected:
    // The measurement's values on x from -2 in steps of 0.125.
    std::vector<double> interpolate(const std::vector<double>& x, int32_t order, double factor) {
        load(x, -2.0, 0.125);
        lib.settings.polynomialInterpolationOrder = order;
        lib.settings.interpolationSamplingFactor = factor;
        const Array result = array(4011);
        EXPECT_EQ(result.status, 0);
        return result.values;
    }
};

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
        const std::vector<double> values = interpolate(x, c.order, c.factor);
        const std::vector<double> expected =
            nevilleResampling(x, -2.0, 0.125, static_cast<uint64_t>(c.order), c.factor);
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(values[i], expected[i], 1.25e-12) << i;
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

// The values are those decided from the whole record before any value, bit
// for bit, wherever the record's extreme sample lies: at the start, in the
// middle, at the edge of a batch of values, at the end; beyond the windows
// of the last values; after a run of zeros; on tiny records; beside
// subnormal, infinite and NaN samples.
TEST_F(MeasPolyInterpolateTest, ValuesAreThoseDecidedFromTheWholeRecord) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kTiny = 0x1.3p-700;
    constexpr double kSubnormal = 0x1p-1070;
    constexpr double kHuge = 0x1.8p+900;
    constexpr long kBatch = measMath::EquispacedInterpolator::kBatch;
    // The sample that the windows of the second batch of values (factor 4,
    // order 3) first reach.
    constexpr int kBatchEdge = kBatch / 4 + 3;
    struct Case {
        const char* name;
        int n;
        double base;  // every sample's magnitude scale (0: zeros)
        int at;       // where the extreme sample lies (-1: none)
        double extreme;
        int32_t order;
        double factor;
    };
    const Case cases[] = {
        {"ordinary", 3000, 1.0, -1, 0.0, 3, 4.0},
        {"large at start", 3000, 1.0, 0, kHuge, 3, 4.0},
        {"large in the middle", 3000, 1.0, 1500, -kHuge, 3, 4.0},
        {"large at a batch edge", 3000, 1.0, kBatchEdge, kHuge, 3, 4.0},
        {"large at the end", 3000, 1.0, 2999, kHuge, 3, 4.0},
        {"large past the last window", 3000, 1.0, 2999, kHuge, 3, 0.3},
        {"overflowing windows", 3000, 1.0, -1, 0.0, 3, 4.0},
        {"tiny record", 3000, kTiny, -1, 0.0, 3, 4.0},
        {"tiny record, order 40", 600, kTiny, -1, 0.0, 40, 2.5},
        {"tiny beside one ordinary sample at the end", 3000, kTiny, 2999, 1.0, 3, 4.0},
        {"tiny beside one ordinary sample in the middle", 3000, kTiny, 1500, 1.0, 3, 4.0},
        {"tiny beside a huge sample", 3000, kTiny, 2000, kHuge, 3, 4.0},
        {"zeros then tiny", 3000, 0.0, 2100, kTiny, 3, 4.0},
        {"zeros then ordinary", 3000, 0.0, 2100, 0.5, 3, 4.0},
        {"zeros then huge", 3000, 0.0, 2100, kHuge, 3, 4.0},
        {"zeros then tiny beyond every window", 3000, 0.0, 2999, kTiny, 3, 0.2},
        {"zeros", 3000, 0.0, -1, 0.0, 3, 4.0},
        {"subnormal record", 500, kSubnormal, -1, 0.0, 2, 3.0},
        {"subnormal beside an ordinary sample", 500, kSubnormal, 400, 1.0, 2, 3.0},
        {"infinite beside huge", 3000, kHuge, 1000, kInf, 3, 4.0},
        {"infinite beside tiny", 3000, kTiny, 1000, -kInf, 3, 4.0},
        {"NaN beside huge", 3000, kHuge, 1000, kNaN, 3, 4.0},
        {"NaN beside tiny", 3000, kTiny, 1000, kNaN, 3, 4.0},
        {"zeros then NaN then tiny", 3000, 0.0, 900, kNaN, 3, 4.0},
        {"NaN first in a tiny record", 3000, kTiny, 0, kNaN, 3, 4.0},
        {"shortest record", 2, 1e-300, 1, kHuge, 1, 4.0},
        {"shortest tiny record", 4, kTiny, 0, kTiny * 3, 3, 4.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<double> x = generate(c.n, [&](int i) {
            return c.base * (std::sin(0.05 * i) + 0.25 * std::cos(1.7 * i * i));
        });
        const std::string name = c.name;
        if (name == "zeros then NaN then tiny") x[2100] = kTiny;
        // Pairs of the largest doubles between pairs of their negatives:
        // the values between a pair overshoot the range.
        if (name == "overflowing windows")
            for (std::size_t i = 1000; i < 1100; ++i)
                x[i] = (i % 4 == 1 || i % 4 == 2) ? 0x1.fp1023 : -0x1.fp1023;
        if (c.at >= 0) x[static_cast<std::size_t>(c.at)] = c.extreme;
        const std::vector<double> values = interpolate(x, c.order, c.factor);
        const std::vector<double> expected =
            wholeRecordResampling(x, -2.0, 0.125, static_cast<uint64_t>(c.order), c.factor);
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            uint64_t got = 0, want = 0;
            std::memcpy(&got, &values[i], sizeof got);
            std::memcpy(&want, &expected[i], sizeof want);
            ASSERT_EQ(got, want) << i << ": " << values[i] << " against " << expected[i];
        }
    }
}

}  // namespace
}  // namespace meastest
