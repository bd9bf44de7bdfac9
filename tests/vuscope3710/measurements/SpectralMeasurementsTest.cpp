#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/SpectralMeasurements.h"

namespace {

using meastest::sine;

class SpectralMeasurementsTest : public meastest::MeasLibFixture {};

TEST(MeasSpectrumLines, LargestPowerOfTwoBelowTheCount) {
    const uint32_t cases[][2] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 2}, {5, 4}, {1000, 512}, {1024, 512},
                                 {1025, 1024}, {0x80000000u, 0x40000000u}, {0xFFFFFFFFu, 0x80000000u}};
    for (const auto& c : cases) EXPECT_EQ(measSpectrumLines(c[0]), c[1]) << c[0];
}

// The two ways to dB, on values the compiler cannot fold (its logarithm of
// a constant may round otherwise than the library's).
double dbOfTheRatio(double line, double reference) {
    volatile double l = line, r = reference;
    return 20 * std::log10(l / r);
}
double dbOfTheLogarithms(double line, double reference) {
    volatile double l = line, r = reference;
    return 20 * (std::log10(l) - std::log10(r));
}

// The dB conversion at the ends of the range: a ratio within the normal
// doubles (its ends included) is 20 log10 of the ratio; one beyond the range,
// below it or NaN is the difference of the logarithms; a line of 0 keeps -inf.
TEST(MeasDecibels, RatiosAtTheEndsOfTheRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double belowMin = std::nextafter(DBL_MIN, 0.0);
    struct Case {
        double line, reference;
        bool ofTheRatio;  // else of the logarithms
    };
    const Case cases[] = {
        {1.0, 1.0, true},          // an ordinary ratio
        {DBL_MIN, 1.0, true},      // the smallest normal ratio
        {belowMin, 1.0, false},    // just below it
        {DBL_MIN, 2.0, false},     // a normal line, a ratio below
        {4.9e-324, 1e-300, true},  // a subnormal line, a normal ratio
        {DBL_MAX, 1.0, true},      // the largest ratio
        {DBL_MAX, 0.5, false},     // a ratio beyond the range
        {1.0, 4.9e-324, false},    // by a subnormal reference
        {1e-300, 1e300, false},    // a ratio that vanishes
        {0.0, 1.0, true},          // a line of 0: -inf
        {-0.0, 1.0, true},         // also of -0
        {0.0, 1e-310, true},       // also by a subnormal reference
        {inf, 1.0, false},         // an infinite line
        {nan, 1.0, false},         // NaN
        {-1.0, 1.0, false},        // a negative ratio
        {1.0, -1.0, false},        // by a negative reference
        {1.0, inf, false},         // by an infinite reference
        {1.0, nan, false},         // by NaN
    };
    for (const Case& c : cases) {
        double line = c.line;
        measDecibels(&line, 1, c.reference);
        const double expected = c.ofTheRatio ? dbOfTheRatio(c.line, c.reference)
                                             : dbOfTheLogarithms(c.line, c.reference);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(line)) << c.line << " / " << c.reference;
        else
            EXPECT_EQ(std::bit_cast<uint64_t>(line), std::bit_cast<uint64_t>(expected))
                << c.line << " / " << c.reference;
    }
    // Each line by its own rule, the ones out of range among the others.
    const std::vector<double> before = {0.5, DBL_MIN / 4, 0.25, DBL_MAX, 0.0, 1.0};
    std::vector<double> lines = before;
    measDecibels(lines.data(), static_cast<uint32_t>(lines.size()), 0.5);
    EXPECT_EQ(lines[0], 0.0);
    EXPECT_EQ(lines[1], dbOfTheLogarithms(before[1], 0.5));
    EXPECT_EQ(lines[2], dbOfTheRatio(before[2], 0.5));
    EXPECT_EQ(lines[3], dbOfTheLogarithms(before[3], 0.5));
    EXPECT_EQ(lines[4], -inf);
    EXPECT_EQ(lines[5], dbOfTheRatio(before[5], 0.5));
}

// A line whose ratio leaves the normal doubles keeps its own rule wherever
// it lies among ordinary lines (in the blocks of eight or after them), and
// whatever the reference, at the ends of the range of references that let
// the ordinary lines take the ratio's rule at once or beyond them.
TEST(MeasDecibels, AnOutOfRangeLineAmongOrdinaryOnes) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double references[] = {
        1e10, 0.5, 0x1p-500, std::nextafter(0x1p-500, 0.0), 0x1p500, std::nextafter(0x1p500, inf)};
    for (const double reference : references) {
        // Subnormal and overflowing ratios, a line at each end of the
        // ordinary lines' bounds and just beyond them, 0, NaN and infinity.
        const double odd[] = {1e-310,
                              DBL_MIN / 3,
                              DBL_MAX,
                              reference * 0x1p-500,
                              std::nextafter(reference * 0x1p-500, 0.0),
                              reference * 0x1p500,
                              std::nextafter(reference * 0x1p500, inf),
                              0.0,
                              nan,
                              inf};
        for (const uint32_t m : {1u, 7u, 8u, 11u, 16u, 19u}) {
            for (const double value : odd) {
                for (uint32_t p = 0; p < m; ++p) {
                    std::vector<double> before(m);
                    for (uint32_t i = 0; i < m; ++i) before[i] = reference * (0.25 + i / 64.0);
                    before[p] = value;
                    std::vector<double> lines = before;
                    measDecibels(lines.data(), m, reference);
                    for (uint32_t i = 0; i < m; ++i) {
                        const double ratio = before[i] / reference;
                        const bool normal = ratio >= DBL_MIN && ratio <= DBL_MAX;
                        const double expected = normal || before[i] == 0.0
                                                    ? dbOfTheRatio(before[i], reference)
                                                    : dbOfTheLogarithms(before[i], reference);
                        if (std::isnan(expected))
                            ASSERT_TRUE(std::isnan(lines[i]))
                                << reference << " " << m << " " << p << " " << i;
                        else
                            ASSERT_EQ(std::bit_cast<uint64_t>(lines[i]),
                                      std::bit_cast<uint64_t>(expected))
                                << reference << " " << value << " " << m << " " << p << " " << i;
                    }
                }
            }
        }
    }
}

TEST_F(SpectralMeasurementsTest, PaddedRecordKeepsItsOwnScale) {
    load(std::vector<double>(1000, 0.75), 0.0, 1e-6);
    const Array a = array(4003);
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(a.values.size(), 512u);
    EXPECT_EQ(a.firstX, 0.0);
    EXPECT_DOUBLE_EQ(a.increment, 1.0 / (1024 * 1e-6));
    EXPECT_NEAR(a.values[0], 0.75, 1e-12);  // scaled by the 1000 samples, not 1024
    EXPECT_EQ(value(4003), 1024.0);
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    EXPECT_EQ(lib.computeArray(4019, 0, nullptr, &count, &firstX, &increment), 0);
    EXPECT_EQ(count, 512u);
    load(std::vector<double>(1024, 0.75), 0.0, 1e-6);
    EXPECT_EQ(array(4003).values.size(), 512u);
    EXPECT_EQ(array(4002).values.size(), 512u);
}

TEST_F(SpectralMeasurementsTest, SineOnAnExactLine) {
    for (int n : {1024, 1000}) {
        // 64 periods in 1024 samples; 1000 samples of the same tone are padded.
        load(sine(n, 2.0, 1024.0 / 64, 0.3), 0.0, 1e-6);
        EXPECT_NEAR(value(1008), 64 / (1024 * 1e-6), 1e-6) << n;
        if (n == 1024) {
            EXPECT_NEAR(value(1009), std::sqrt(2.0), 1e-12);
        }
        const Array db = array(4019);
        ASSERT_EQ(db.status, 0);
        ASSERT_EQ(db.values.size(), 512u);
        EXPECT_NEAR(db.values[64], 0.0, 1e-9);
        for (std::size_t k = 0; k < db.values.size(); ++k) EXPECT_LE(db.values[k], 1e-9) << k;
    }
    // The phase of a cosine on its line is 0 modulo 2π.
    load(sine(1024, 1.0, 1024.0 / 64, M_PI / 2), 0.0, 1e-6);
    const Array phase = array(4002);
    ASSERT_EQ(phase.values.size(), 512u);
    EXPECT_DOUBLE_EQ(phase.increment, 1.0 / (1024 * 1e-6));
    EXPECT_NEAR(std::remainder(phase.values[64], 2 * M_PI), 0.0, 1e-9);
}

// A sample whose square leaves the range makes the record scaled wherever it
// lies, in the record's blocks of eight or after them: unscaled, its lines'
// powers would overflow.
TEST_F(SpectralMeasurementsTest, ALargeSampleAnywhereScalesTheTransform) {
    for (const uint32_t n : {8u, 13u, 16u, 23u}) {
        for (uint32_t p = 0; p < n; ++p) {
            std::vector<double> x(n, 0.5);
            x[p] = 1e200;
            load(x, 0.0, 1e-6);
            const Array a = array(4003);
            ASSERT_EQ(a.status, 0) << n << " " << p;
            for (const double line : a.values) ASSERT_TRUE(std::isfinite(line)) << n << " " << p;
            EXPECT_NEAR(a.values[0], (1e200 + 0.5 * (n - 1)) / n, 1e188) << n << " " << p;
        }
    }
}

TEST_F(SpectralMeasurementsTest, NoNonDcLine) {
    load(std::vector<double>(16, 0.0));
    EXPECT_EQ(value(1008), 1.0 / 16);
    EXPECT_EQ(value(1009), 0.0);
    EXPECT_EQ(array(4019).status, 26);
}

TEST_F(SpectralMeasurementsTest, TooShortRecords) {
    load({1, 2, 3});
    EXPECT_EQ(array(4003).values.size(), 2u);
    EXPECT_EQ(scalar(1008).status, 49);
    load({1});
    EXPECT_EQ(scalar(1008).status, 49);
    EXPECT_EQ(array(4003).status, 49);
    EXPECT_EQ(array(4019).status, 49);
}

}  // namespace
