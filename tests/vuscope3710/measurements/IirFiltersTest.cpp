/*
 * Checks the Butterworth and Chebyshev filter functions by what they do to signals. The gain tests
 * filter an impulse in place and read the response at points such as 0 Hz, the cutoff or band
 * edges, the band centre and half the sample rate, then compare it with the value the filter
 * family promises there. The remaining tests cover the order of the argument checks, an output
 * left alone on failure, the exact limit at half the rate, and filtering in place against a
 * separate output.
 */
#include "measurements/IirFilters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "KernelTestSupport.h"

namespace iir_filters_test {

using namespace measMath;
using meastest::ImpulseGain;

namespace {

// Frequencies in bins of the 2^16-sample response: fs = 65536.
constexpr double kFs = 65536.0;
constexpr long kFc = 1000;
constexpr long kLow = 2000;
constexpr long kHigh = 5000;
constexpr long kNyquist = 32768;
const double kRootHalf = 1 / std::sqrt(2.0);

// Gain at the bottom of the ripple, from decibels: 0.5 dB gives about 0.944 and 3 dB about 0.708.
double rippleGain(double rippleDb) { return 1 / std::sqrt(std::pow(10.0, 0.1 * rippleDb)); }

// The band centre: tan^2(pi f0/fs) = tan(pi fLow/fs) * tan(pi fHigh/fs).
double centreFraction() {
    const double P = std::tan(kPi * kLow / kFs) * std::tan(kPi * kHigh / kFs);
    return std::atan(std::sqrt(P)) / kPi;
}

}  // namespace

TEST(IirFilters, ButterworthLowAndHighPassGains) {
    for (long order = 1; order <= 8; ++order) {
        SCOPED_TRACE(order);
        const ImpulseGain low([&](std::vector<double>& v) {
            ASSERT_EQ(butterworthLowPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kFc), kSuccess);
        });
        EXPECT_NEAR(low.at(0), 1.0, 1e-9);
        // A Butterworth filter is 3 dB down at its cutoff whatever the order, so one expected
        // value serves orders 1 to 8; what the order changes is the steepness around it.
        EXPECT_NEAR(low.at(kFc), kRootHalf, 1e-3);
        EXPECT_LT(low.at(4 * kFc), low.at(2 * kFc));
        const ImpulseGain high([&](std::vector<double>& v) {
            ASSERT_EQ(butterworthHighPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kFc), kSuccess);
        });
        EXPECT_NEAR(high.at(0), 0.0, 1e-9);
        EXPECT_NEAR(high.at(kFc), kRootHalf, 1e-3);
        EXPECT_NEAR(high.at(kNyquist), 1.0, 1e-9);
    }
}

TEST(IirFilters, ButterworthBandGains) {
    const double centre = centreFraction();
    for (long order = 1; order <= 6; ++order) {
        SCOPED_TRACE(order);
        const ImpulseGain pass([&](std::vector<double>& v) {
            ASSERT_EQ(butterworthBandPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kLow, kHigh),
                      kSuccess);
        });
        EXPECT_NEAR(pass.at(kLow), kRootHalf, 1e-3);
        EXPECT_NEAR(pass.at(kHigh), kRootHalf, 1e-3);
        // The centre falls between bins, at about 3173 Hz, so it is read as a fraction of the
        // sample rate; the band-stop below has its zero there and full gain at both ends.
        EXPECT_NEAR(pass.atFraction(centre), 1.0, 1e-6);
        EXPECT_NEAR(pass.at(0), 0.0, 1e-9);
        const ImpulseGain stop([&](std::vector<double>& v) {
            ASSERT_EQ(butterworthBandStop(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kLow, kHigh),
                      kSuccess);
        });
        EXPECT_NEAR(stop.at(kLow), kRootHalf, 1e-3);
        EXPECT_NEAR(stop.at(kHigh), kRootHalf, 1e-3);
        EXPECT_NEAR(stop.atFraction(centre), 0.0, 1e-6);
        EXPECT_NEAR(stop.at(0), 1.0, 1e-9);
        EXPECT_NEAR(stop.at(kNyquist), 1.0, 1e-9);
    }
}

TEST(IirFilters, ChebyshevGains) {
    for (double ripple : {0.5, 3.0}) {
        for (long order = 1; order <= 6; ++order) {
            SCOPED_TRACE(testing::Message() << "ripple " << ripple << " order " << order);
            // A Chebyshev response swings between 1 and the ripple floor. At 0 Hz an odd order
            // sits at 1 and an even one on the floor, so order 2 with 3 dB starts at about 0.708.
            // The high-pass shows the same at half the rate and the band-pass at its centre.
            const double even = order % 2 == 0 ? rippleGain(ripple) : 1.0;
            const ImpulseGain low([&](std::vector<double>& v) {
                ASSERT_EQ(chebyshevLowPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kFc, ripple),
                          kSuccess);
            });
            EXPECT_NEAR(low.at(0), even, 1e-9);
            EXPECT_NEAR(low.at(kFc), rippleGain(ripple), 1e-3);
            const ImpulseGain high([&](std::vector<double>& v) {
                ASSERT_EQ(chebyshevHighPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kFc, ripple),
                          kSuccess);
            });
            EXPECT_NEAR(high.at(kNyquist), even, 1e-9);
            EXPECT_NEAR(high.at(kFc), rippleGain(ripple), 1e-3);
            // A band filter of order 1 is the Butterworth one.
            const double edge = order == 1 ? kRootHalf : rippleGain(ripple);
            const ImpulseGain pass([&](std::vector<double>& v) {
                ASSERT_EQ(chebyshevBandPass(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kLow, kHigh,
                                            ripple),
                          kSuccess);
            });
            EXPECT_NEAR(pass.at(kLow), edge, 1e-3);
            EXPECT_NEAR(pass.at(kHigh), edge, 1e-3);
            EXPECT_NEAR(pass.atFraction(centreFraction()), even, 1e-6);
            const ImpulseGain stop([&](std::vector<double>& v) {
                ASSERT_EQ(chebyshevBandStop(v.data(), ImpulseGain::kLength, order, v.data(), kFs, kLow, kHigh,
                                            ripple),
                          kSuccess);
            });
            EXPECT_NEAR(stop.at(kLow), edge, 1e-3);
            EXPECT_NEAR(stop.at(kHigh), edge, 1e-3);
            EXPECT_NEAR(stop.at(0), even, 1e-9);
        }
    }
}

TEST(IirFilters, ChebyshevOneDecibelAtZeroHertz) {
    const ImpulseGain second([](std::vector<double>& v) {
        chebyshevLowPass(v.data(), ImpulseGain::kLength, 2, v.data(), kFs, kFc, 1.0);
    });
    // An even order starts on the ripple floor: 10^(-1/20) is 0.891 for 1 dB. Order 3 is odd and
    // starts at 1.
    EXPECT_NEAR(second.at(0), 0.891, 1e-3);
    const ImpulseGain third([](std::vector<double>& v) {
        chebyshevLowPass(v.data(), ImpulseGain::kLength, 3, v.data(), kFs, kFc, 1.0);
    });
    EXPECT_NEAR(third.at(0), 1.0, 1e-9);
}

TEST(IirFilters, ChecksInOrderLeaveYUntouched) {
    struct Case {
        long n, order;
        double fs, fLow, fHigh, ripple;
        long expected;
    };
    // Several rows break more than one rule, and the expected status shows which is checked first:
    // in the first row the count wins over a bad order, rate and frequency; in the third the
    // frequencies win over the zero ripple.
    const Case cases[] = {
        {0, 0, 0, 0, 0, 0, kCountNotPositive},
        {4, 0, 0, 0, 0, 0, kOrderBelowOne},
        {4, 2, 0, 10, 20, 0, kInvalidFrequencies},
        {4, 2, 100, 0, 20, 0, kInvalidFrequencies},
        {4, 2, 100, 10, 20, 0, kRippleNotPositive},  // Chebyshev only
        {4, 2, 100, 30, 20, 1, kInvalidFrequencies},  // band filters only: low not below high
        {4, 2, 100, 10, 50.000001, 1, kAboveNyquist},  // band filters: fHigh
    };
    const double x[] = {1, 2, 3, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " order " << c.order << " expected " << c.expected);
        std::vector<double> y(4, 7.0);
        // Turns a row's status into the one for a given filter kind, as a check that a filter
        // lacks cannot fail. The row with 30 and 20 fails for band filters because 30 is not below
        // 20, but low- and high-pass use fLow alone and succeed; the row with fLow 0 has fLow
        // below fHigh, so it fails for the four kinds alike.
        const auto expectFor = [&](bool chebyshev, bool band) -> long {
            if (c.expected == kRippleNotPositive && !chebyshev) return kSuccess;
            if ((c.expected == kInvalidFrequencies && c.fLow > c.fHigh) || c.expected == kAboveNyquist)
                return band ? c.expected : kSuccess;
            return c.expected;
        };
        // Runs one filter on a fresh y: its status, and y untouched on failure.
        const auto expectRun = [&](long expected, const auto& run) {
            // Refilled per run, since a filter that succeeded has overwritten y.
            std::fill(y.begin(), y.end(), 7.0);
            EXPECT_EQ(run(), expected);
            if (expected != kSuccess) {
                EXPECT_EQ(y, std::vector<double>(4, 7.0));
            }
        };
        // Functions are looped over in pairs that share a signature, since a braced list needs one
        // type for auto.
        for (auto f : {butterworthLowPass, butterworthHighPass})
            expectRun(expectFor(false, false), [&] { return f(x, c.n, c.order, y.data(), c.fs, c.fLow); });
        for (auto f : {chebyshevLowPass, chebyshevHighPass})
            expectRun(expectFor(true, false), [&] { return f(x, c.n, c.order, y.data(), c.fs, c.fLow, c.ripple); });
        for (auto f : {butterworthBandPass, butterworthBandStop})
            expectRun(expectFor(false, true), [&] { return f(x, c.n, c.order, y.data(), c.fs, c.fLow, c.fHigh); });
        for (auto f : {chebyshevBandPass, chebyshevBandStop}) {
            expectRun(expectFor(true, true),
                      [&] { return f(x, c.n, c.order, y.data(), c.fs, c.fLow, c.fHigh, c.ripple); });
        }
    }
}

TEST(IirFilters, HighPassJustAboveHalfTheRate) {
    const double x[] = {1, 2, 3};
    double y[] = {7, 7, 7};
    // Half of 1000 Hz itself is accepted; the refusal starts just above it.
    EXPECT_EQ(butterworthHighPass(x, 3, 2, y, 1000.0, 500.001), kAboveNyquist);
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(y[2], 7);
    EXPECT_EQ(butterworthHighPass(x, 3, 2, y, 1000.0, 500.0), kSuccess);
}

TEST(IirFilters, InPlaceEqualsSeparateOutput) {
    std::vector<double> x(300);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::sin(0.1 * static_cast<double>(i)) + (i % 7 == 0);
    std::vector<double> apart(x.size());
    std::vector<double> inPlace = x;
    ASSERT_EQ(chebyshevBandStop(x.data(), 300, 5, apart.data(), 1.0, 0.05, 0.2, 0.5), kSuccess);
    // Output written over the input must not disturb samples still to be read. The last check
    // shows that the filter changed the signal, so the equality before it is not that of two
    // untouched copies.
    ASSERT_EQ(chebyshevBandStop(inPlace.data(), 300, 5, inPlace.data(), 1.0, 0.05, 0.2, 0.5), kSuccess);
    EXPECT_EQ(inPlace, apart);
    EXPECT_NE(apart, x);
}

}  // namespace iir_filters_test
