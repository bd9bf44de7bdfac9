/*
 * Checks the life of an iirCascade: newCascade lays it out, designBessel fills in coefficients and
 * cascadeFilter runs samples through it, keeping state in the cascade from one call to the next.
 * Gains are read from impulse responses and compared with those of the analogue prototype. Other
 * tests alter the record's counts, order, type or reset flag by hand, to show which values are
 * refused and what a refusal leaves alone.
 */
#include "measurements/IirCascade.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "KernelTestSupport.h"

using namespace measMath;
using meastest::ImpulseGain;

namespace {

struct CascadeDeleter {
    void operator()(iirCascade* c) const { freeCascade(c); }
};
using Cascade = std::unique_ptr<iirCascade, CascadeDeleter>;

// Equal to the response length of 2^16 samples, so a bin number is also a frequency in hertz:
// at(1000) reads 1000 Hz.
constexpr double kFs = 65536.0;

// |H| of a freshly designed cascade, from its impulse response.
ImpulseGain cascadeGain(long type, long order, double fLow, double fHigh) {
    return ImpulseGain([&](std::vector<double>& v) {
        Cascade c(newCascade(type, order));
        ASSERT_NE(c, nullptr);
        ASSERT_EQ(designBessel(c.get(), kFs, fLow, fHigh), kSuccess);
        ASSERT_EQ(cascadeFilter(v.data(), ImpulseGain::kLength, c.get(), v.data()), kSuccess);
    });
}

}  // namespace

TEST(IirCascade, NewCascadeLayout) {
    Cascade c(newCascade(bandPass, 3));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, bandPass);
    EXPECT_EQ(c->order, 3);
    EXPECT_EQ(c->resetPending, 0);
    // Order 3 needs two sections, and a band type gives them 4 a, 5 b and 4 state values apiece:
    // 8, 10 and 8, or 26 doubles in a row. The low-pass of order 4 below also has two sections,
    // but with 2 a and 3 b each.
    EXPECT_EQ(c->aCount, 8);
    EXPECT_EQ(c->bCount, 10);
    EXPECT_EQ(c->stateCount, 8);
    // One block: header, then a, b and state.
    EXPECT_EQ(reinterpret_cast<char*>(c->a), reinterpret_cast<char*>(c.get() + 1));
    EXPECT_EQ(c->b, c->a + 8);
    EXPECT_EQ(c->state, c->b + 10);
    for (long i = 0; i < 26; ++i) EXPECT_EQ(c->a[i], 0.0);

    Cascade low(newCascade(lowPass, 4));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->aCount, 4);
    EXPECT_EQ(low->bCount, 6);

    EXPECT_EQ(newCascade(4, 2), nullptr);
    EXPECT_EQ(newCascade(-1, 2), nullptr);
    EXPECT_EQ(newCascade(lowPass, 0), nullptr);
    freeCascade(nullptr);
}

TEST(IirCascade, LowPassGainsOfThePrototype) {
    // Order 1 is 3 dB down at the design frequency. Order 2 gives 1/sqrt(3), about 0.577, which is
    // the gain of 1 / (s^2 + sqrt(3) s + 1) at s = j; orders 3 to 8 fall below that.
    const double rootHalf = 1 / std::sqrt(2.0), rootThird = 1 / std::sqrt(3.0);
    const ImpulseGain first = cascadeGain(lowPass, 1, 1000, 0);
    EXPECT_NEAR(first.at(0), 1.0, 1e-9);
    EXPECT_NEAR(first.at(1000), rootHalf, 1e-3);
    const ImpulseGain second = cascadeGain(lowPass, 2, 1000, 0);
    EXPECT_NEAR(second.at(0), 1.0, 1e-9);
    EXPECT_NEAR(second.at(1000), rootThird, 1e-3);
    const ImpulseGain high = cascadeGain(highPass, 2, 1000, 0);
    EXPECT_NEAR(high.at(32768), 1.0, 1e-9);
    EXPECT_NEAR(high.at(1000), rootThird, 1e-3);
    EXPECT_NEAR(high.at(0), 0.0, 1e-9);
    for (long order = 3; order <= 8; ++order) {
        SCOPED_TRACE(order);
        const ImpulseGain g = cascadeGain(lowPass, order, 1000, 0);
        EXPECT_NEAR(g.at(0), 1.0, 1e-9);
        EXPECT_LT(g.at(1000), rootThird);
    }
}

TEST(IirCascade, BandGainsOfThePrototype) {
    // On the bilinear transform's scale, tan(pi f / fs), the centre is the geometric mean of the
    // edges: about 3173 Hz here, between two bins, hence atFraction.
    const double P = std::tan(kPi * 2000 / kFs) * std::tan(kPi * 5000 / kFs);
    const double centre = std::atan(std::sqrt(P)) / kPi;
    for (long order : {1L, 2L, 3L}) {
        SCOPED_TRACE(order);
        // The 0.0 for order 3 is never compared: the edge checks below run for orders 1 and 2.
        const double edge = order == 1 ? 1 / std::sqrt(2.0) : order == 2 ? 1 / std::sqrt(3.0) : 0.0;
        const ImpulseGain pass = cascadeGain(bandPass, order, 2000, 5000);
        EXPECT_NEAR(pass.atFraction(centre), 1.0, 1e-6);
        EXPECT_NEAR(pass.at(0), 0.0, 1e-9);
        const ImpulseGain stop = cascadeGain(bandStop, order, 2000, 5000);
        EXPECT_NEAR(stop.atFraction(centre), 0.0, 1e-6);
        EXPECT_NEAR(stop.at(0), 1.0, 1e-9);
        if (order <= 2) {
            EXPECT_NEAR(pass.at(2000), edge, 1e-3);
            EXPECT_NEAR(pass.at(5000), edge, 1e-3);
            EXPECT_NEAR(stop.at(2000), edge, 1e-3);
            EXPECT_NEAR(stop.at(5000), edge, 1e-3);
        }
    }
}

TEST(IirCascade, DesignChecks) {
    Cascade c(newCascade(bandPass, 2));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(designBessel(c.get(), 1000, 0, 100), kInvalidFrequencies);
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 100), kInvalidFrequencies);
    EXPECT_EQ(designBessel(c.get(), 0, 100, 200), kInvalidFrequencies);
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 501), kAboveNyquist);
    // b follows a in the same block, so one index runs through both sets; still zero, they show
    // that the refused designs wrote nothing.
    for (long i = 0; i < c->aCount + c->bCount; ++i) EXPECT_EQ(c->a[i], 0.0);
    // Counts that do not fit the order.
    c->aCount = 2;
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 200), kCascadeMismatch);
    c->aCount = 4;
    c->order = 0;
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 200), kOrderBelowOne);
    c->order = 2;
    // A type outside the four is not refused here: the design reports success and leaves the
    // coefficients at zero.
    c->type = 7;
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 200), kSuccess);
    for (long i = 0; i < c->aCount + c->bCount; ++i) EXPECT_EQ(c->a[i], 0.0);
    c->type = bandPass;
    EXPECT_EQ(designBessel(c.get(), 1000, 100, 200), kSuccess);
    EXPECT_NE(c->b[0], 0.0);
}

TEST(IirCascade, TwoHalvesEqualOneRunBitForBit) {
    std::vector<double> x(1001);
    for (std::size_t i = 0; i < x.size(); ++i) x[i] = std::cos(0.05 * static_cast<double>(i * i % 97)) - 0.2;
    for (long type : {0L, 1L, 2L, 3L}) {
        Cascade whole(newCascade(type, 5));
        Cascade halves(newCascade(type, 5));
        ASSERT_EQ(designBessel(whole.get(), 1.0, 0.1, 0.3), kSuccess);
        ASSERT_EQ(designBessel(halves.get(), 1.0, 0.1, 0.3), kSuccess);
        std::vector<double> once(x.size());
        std::vector<double> twice(x.size());
        ASSERT_EQ(cascadeFilter(x.data(), 1001, whole.get(), once.data()), kSuccess);
        ASSERT_EQ(cascadeFilter(x.data(), 400, halves.get(), twice.data()), kSuccess);
        // Continues from the state that the first 400 samples left behind, so the split must not
        // show in the output.
        ASSERT_EQ(cascadeFilter(x.data() + 400, 601, halves.get(), twice.data() + 400), kSuccess);
        EXPECT_EQ(once, twice) << type;
    }
}

TEST(IirCascade, RecordsThatDoNotFitAndResetPending) {
    Cascade c(newCascade(lowPass, 3));
    ASSERT_EQ(designBessel(c.get(), 1.0, 0.1, 0), kSuccess);
    const double x[] = {1, 0, 0, 0};
    double y[4] = {7, 7, 7, 7};
    // A low-pass of order 3 has two sections: 4 a, 6 b and 4 state values. One count at a time is
    // set wrong and put back before the next, so each mismatch is found on its own.
    c->bCount = 5;
    EXPECT_EQ(cascadeFilter(x, 4, c.get(), y), kCascadeMismatch);
    c->bCount = 6;
    c->stateCount = 3;
    EXPECT_EQ(cascadeFilter(x, 4, c.get(), y), kCascadeMismatch);
    c->stateCount = 4;
    c->aCount = 6;  // three per section
    EXPECT_EQ(cascadeFilter(x, 4, c.get(), y), kCascadeMismatch);
    c->aCount = 4;
    EXPECT_EQ(y[0], 7);
    EXPECT_EQ(cascadeFilter(x, 0, c.get(), y), kCountNotPositive);

    double first[4], second[4], third[4];
    ASSERT_EQ(cascadeFilter(x, 4, c.get(), first), kSuccess);
    ASSERT_EQ(cascadeFilter(x, 4, c.get(), second), kSuccess);
    EXPECT_NE(first[0], second[0]);  // the state carried on
    // The flag makes the next call start from zero state and is cleared by it, so third repeats
    // first; the call after that carries on as second did.
    c->resetPending = 1;
    ASSERT_EQ(cascadeFilter(x, 4, c.get(), third), kSuccess);
    EXPECT_EQ(c->resetPending, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(third[i], first[i]) << i;
    ASSERT_EQ(cascadeFilter(x, 4, c.get(), third), kSuccess);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(third[i], second[i]) << i;
}
