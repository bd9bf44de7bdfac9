#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "MeasLibFixture.h"

namespace {

using meastest::generate;
using meastest::sine;

class LevelMeasurementsTest : public meastest::MeasLibFixture {
  protected:
    // n samples of 0 V then n of 1 V.
    static std::vector<double> square(int n) {
        return generate(2 * n, [n](int i) { return i < n ? 0.0 : 1.0; });
    }
};

TEST_F(LevelMeasurementsTest, SquareWaveStatesAndReferenceLevels) {
    load(square(100));
    EXPECT_EQ(value(6), 1.0);
    EXPECT_EQ(value(7), 0.0);
    EXPECT_EQ(value(5), 1.0);
    EXPECT_EQ(value(1006), 0.001953125);
    EXPECT_EQ(value(1007), 0.998046875);
    EXPECT_EQ(value(8), 0.998046875);
    EXPECT_EQ(value(9), 0.001953125);
    EXPECT_EQ(value(15), 0.99609375);
    EXPECT_EQ(value(1017), 0.99609375);
    EXPECT_DOUBLE_EQ(value(1000), 0.1015625);
    EXPECT_DOUBLE_EQ(value(1001), 0.5);
    EXPECT_DOUBLE_EQ(value(1002), 0.8984375);
    // Minimum and maximum, then the states.
    lib.settings.percentageMethod = 1;
    EXPECT_DOUBLE_EQ(value(1000), 0.1);
    lib.settings.percentageMethod = 0;
    EXPECT_DOUBLE_EQ(value(1002), 0.001953125 + 0.9 * 0.99609375);
}

TEST_F(LevelMeasurementsTest, SpikesBeyondTheStatesRaiseOnlyTheExtremes) {
    std::vector<double> x = square(100);
    x[150] = 1.5;
    x[50] = -0.5;
    load(x);
    EXPECT_EQ(value(6), 1.5);
    EXPECT_EQ(value(7), -0.5);
    // Bins of 2/256 V from -0.5 V: 0 V and 1 V fall into bins 64 and 192.
    EXPECT_EQ(value(1007), -0.5 + 192.5 / 128);
    EXPECT_EQ(value(1006), -0.5 + 64.5 / 128);
}

// States of a record of subnormal samples: its histogram's bins are 5/256
// of the smallest double wide (an increment that rounds to 0), yet each
// state's bin centre rounds to the state itself, and the edge neither
// overshoots nor preshoots.
TEST_F(LevelMeasurementsTest, StatesOfASubnormalSquareWave) {
    const double t = std::numeric_limits<double>::denorm_min();
    load(generate(200, [t](int i) { return i < 100 ? -2 * t : 3 * t; }));
    EXPECT_EQ(value(8), 3 * t);
    EXPECT_EQ(value(9), -2 * t);
    EXPECT_EQ(value(15), 5 * t);
    EXPECT_EQ(value(18), 0.0);
    EXPECT_EQ(value(19), 0.0);
}

TEST_F(LevelMeasurementsTest, SparseUpperStateLeavesTheTopAtTheMaximum) {
    // 3 % of the samples at 1 V: the high state is found but not delivered.
    load(generate(100, [](int i) { return i < 97 ? 0.0 : 1.0; }));
    EXPECT_EQ(value(8), 0.998046875);
    EXPECT_EQ(value(1007), 1.0);
    EXPECT_EQ(value(1006), 0.001953125);
}

TEST_F(LevelMeasurementsTest, ConstantWaveform) {
    load(std::vector<double>(50, 0.25));
    EXPECT_EQ(value(6), 0.25);
    EXPECT_EQ(value(7), 0.25);
    for (uint32_t id : {4001u, 8u, 9u, 1007u, 1006u, 15u, 1000u, 1001u, 1002u})
        EXPECT_EQ(scalar(id).status, 2) << id;
    lib.settings.refLevelUnits = 0;
    lib.settings.lowRef = 0.1;
    lib.settings.midRef = 0.2;
    lib.settings.highRef = 0.3;
    EXPECT_EQ(value(1000), 0.1);
    EXPECT_EQ(value(1001), 0.2);
    EXPECT_EQ(value(1002), 0.3);
    EXPECT_DOUBLE_EQ(value(1013), 0.25);
    EXPECT_NEAR(value(1012), 0.0, 1e-15);
}

TEST_F(LevelMeasurementsTest, Integral) {
    struct Case {
        std::vector<double> x;
        double increment;
        double expected;
    };
    const Case cases[] = {
        {{1, 1, 1}, 1.0, 2.0},
        {{1, 1, 1, 1}, 1.0, 3.0},
        {{1, 3}, 1.0, 2.0},
        {{5}, 1.0, 0.0},
        // x = t² sampled every 0.5 from 0 to 2: Simpson is exact, 8/3.
        {{0, 0.25, 1, 2.25, 4}, 0.5, 8.0 / 3},
    };
    for (const Case& c : cases) {
        load(c.x, 0.0, c.increment);
        EXPECT_DOUBLE_EQ(value(1005), c.expected) << c.x.size();
    }
}

TEST_F(LevelMeasurementsTest, SineAveragesRmsAndAreas) {
    // Five periods of 200 samples and one of 300 samples (odd count 1001 too).
    for (int n : {1000, 1001}) {
        load(sine(n, 2.0, 200.0), 0.0, 1e-6);
        EXPECT_NEAR(value(4), n == 1000 ? std::sqrt(2.0) : std::sqrt(2.0) * std::sqrt(1000.0 / 1001), 1e-12);
        EXPECT_NEAR(value(10), 0.0, 1e-12);
        EXPECT_NEAR(value(3), 200e-6, 1e-12);
        EXPECT_NEAR(value(16), std::sqrt(2.0), 1e-12);
        EXPECT_NEAR(value(17), 0.0, 1e-12);
        EXPECT_NEAR(value(1003), n * 1e-6 * value(10), 1e-18);
        EXPECT_NEAR(value(1004), 200 * 1e-6 * value(17), 1e-18);
    }
    // Offset sine: the average and the Hann estimates.
    std::vector<double> x = sine(1024, 2.0, 64.0);
    for (double& v : x) v += 0.5;
    load(x);
    EXPECT_NEAR(value(10), 0.5, 1e-12);
    EXPECT_NEAR(value(1013), 0.5, 1e-12);
    EXPECT_NEAR(value(1012), std::sqrt(2.0), 1e-12);
}

TEST_F(LevelMeasurementsTest, CycleMeasurementsNeedAPeriod) {
    load(generate(100, [](int i) { return i < 50 ? 0.0 : 1.0; }));
    EXPECT_EQ(scalar(3).status, 1);
    EXPECT_EQ(scalar(16).status, 1);
    EXPECT_EQ(scalar(1004).status, 1);
}

TEST_F(LevelMeasurementsTest, DcEstimateOfAConstantForOddAndEvenCounts) {
    for (int n : {1, 2, 3, 4, 7, 8, 1000}) {
        load(std::vector<double>(static_cast<std::size_t>(n), 3.0));
        EXPECT_NEAR(value(1013), 3.0, 1e-12) << n;
        EXPECT_NEAR(value(1012), 0.0, 1e-12) << n;
    }
}

TEST_F(LevelMeasurementsTest, NaNSampleFailsTheAverage) {
    load({1.0, std::numeric_limits<double>::quiet_NaN(), 2.0});
    EXPECT_EQ(scalar(10).status, 48);
    EXPECT_EQ(value(6), 2.0);  // NaN samples change no extreme
}

// 20 samples at 0 V, an edge of five steps, then 1 V; peak is placed by the caller.
std::vector<double> risingEdge(int settled) {
    std::vector<double> x(20, 0.0);
    for (double v : {0.2, 0.4, 0.6, 0.8, 1.0}) x.push_back(v);
    x.insert(x.end(), static_cast<std::size_t>(settled), 1.0);
    return x;
}

TEST_F(LevelMeasurementsTest, OvershootWindowRunsToTheEndWithoutALaterMidCrossing) {
    std::vector<double> x = risingEdge(60);
    x.back() = 1.2;  // the only overshoot, at the very end
    load(x);
    const double hi = value(8), amplitude = value(15);
    EXPECT_NEAR(hi, 1.0, 1.2 / 256);
    EXPECT_DOUBLE_EQ(value(18), (1.2 - hi) * 100 / amplitude);
}

TEST_F(LevelMeasurementsTest, OvershootOfAFallingEdgeAndItsWindow) {
    // 1 V, a falling edge to 0 V with an undershoot of -0.2 V, then a rising
    // edge back: the window ends halfway to the next mid crossing.
    std::vector<double> x(30, 1.0);
    for (double v : {0.8, 0.6, 0.4, 0.2, -0.2}) x.push_back(v);
    x.insert(x.end(), 30, 0.0);
    x.insert(x.end(), 30, 1.0);
    x.push_back(-0.5);  // beyond the window
    x.push_back(-0.5);
    load(x);
    const double lo = value(9), amplitude = value(15);
    EXPECT_DOUBLE_EQ(value(18), (lo + 0.2) * 100 / amplitude);
}

TEST_F(LevelMeasurementsTest, PreshootBeforeTheEdge) {
    std::vector<double> x(20, 0.0);
    x[18] = -0.1;
    for (double v : {0.2, 0.4, 0.6, 0.8}) x.push_back(v);
    x.insert(x.end(), 40, 1.0);
    load(x);
    const double lo = value(9), amplitude = value(15);
    EXPECT_DOUBLE_EQ(value(19), (lo + 0.1) * 100 / amplitude);
}

TEST_F(LevelMeasurementsTest, NoCompleteEdge) {
    load(generate(101, [](int i) { return i / 200.0; }));  // 0 to 0.5 V
    lib.settings.refLevelUnits = 0;
    lib.settings.lowRef = 0.1;
    lib.settings.midRef = 0.5;
    lib.settings.highRef = 0.9;
    EXPECT_EQ(scalar(18).status, 3);
    EXPECT_EQ(scalar(19).status, 3);
}

}  // namespace
