#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>
#include <vector>

#include "MeasLibFixture.h"

namespace {

using meastest::generate;

class HistogramMeasurementsTest : public meastest::MeasLibFixture {
  protected:
    // Centre of bin k of the default voltage layout (-10 V to 10 V in 256 bins).
    static double centre(int k) { return -10.0 + (k + 0.5) * 0.078125; }
    static double sum(const std::vector<double>& v) { return std::accumulate(v.begin(), v.end(), 0.0); }
};

TEST_F(HistogramMeasurementsTest, LastAcquisitionHistogramSpansTheExtremes) {
    lib.settings.lastAcqHistogramSize = 4;
    load({0, 1, 2, 3});
    Array h = array(4001);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(h.values, (std::vector<double>{1, 1, 1, 1}));  // the maximum in the last bin
    EXPECT_EQ(h.firstX, 0.375);
    EXPECT_EQ(h.increment, 0.75);
    load({0, 0, 0, 3});
    h = array(4001);
    EXPECT_EQ(h.values, (std::vector<double>{3, 0, 0, 1}));
    EXPECT_EQ(value(4001), 4.0);
    load({2, 2});
    EXPECT_EQ(array(4001).status, 2);
}

TEST_F(HistogramMeasurementsTest, SamplesOutsideTheBinsAddNothing) {
    load(std::vector<double>(100, 20.0));
    EXPECT_EQ(value(4004), 0.0);
    EXPECT_EQ(value(2011), 0.0);
    EXPECT_EQ(scalar(2000).status, 16);
}

TEST_F(HistogramMeasurementsTest, AcquisitionsAccumulateUntilTheStatisticsAreCleared) {
    const std::vector<double> x = generate(1000, [](int i) { return std::sin(i * 0.01); });
    load(x);
    EXPECT_EQ(value(2004), 1000.0);
    load(x);
    EXPECT_EQ(value(2004), 2000.0);
    EXPECT_EQ(value(2011), 1000.0);
    // A change of settings recomputes without adding the same waveform again.
    lib.settings.lowRef = 20.0;
    EXPECT_EQ(value(2004), 2000.0);
    const Array h = array(4004);
    ASSERT_EQ(h.values.size(), 256u);
    EXPECT_EQ(sum(h.values), 2000.0);
    // A clear restarts it with the current record alone; the next enters once.
    EXPECT_EQ(lib.clearStats(10000), 0);
    EXPECT_EQ(value(2004), 1000.0);
    load(x);
    EXPECT_EQ(value(2004), 2000.0);
    EXPECT_EQ(sum(array(4004).values), 2000.0);
    // Clearing one histogram restarts it with the present waveform once.
    lib.clearStats(4004);
    lib.settings.lowRef = 10.0;
    EXPECT_EQ(value(2004), 1000.0);
}

// Bins of one hit each, empty ones between: every one counts.
TEST_F(HistogramMeasurementsTest, StatisticsOfBinsOfOneHitEach) {
    load({centre(100), centre(110), centre(120)});
    EXPECT_EQ(value(2004), 3.0);
    EXPECT_DOUBLE_EQ(value(2000), centre(110));
    EXPECT_EQ(value(2006), centre(100));
    EXPECT_EQ(value(2005), centre(120));
    EXPECT_EQ(value(2003), centre(110));  // the median
    EXPECT_EQ(value(2010), centre(100));  // the first of the fullest
}

TEST_F(HistogramMeasurementsTest, SingleOccupiedBin) {
    load(std::vector<double>(5, 0.5));
    const double c = centre(134);
    for (uint32_t id : {2000u, 2003u, 2005u, 2006u, 2010u}) EXPECT_EQ(value(id), c) << id;
    EXPECT_EQ(value(2001), 0.0);
    EXPECT_EQ(value(2002), 0.0);
    EXPECT_EQ(value(2004), 5.0);
    for (uint32_t id : {2007u, 2008u, 2009u}) EXPECT_EQ(value(id), 0.0) << id;
}

// One bin over the whole range of doubles: its width lies beyond the range
// (an infinite increment), its centre is 0, and the statistics take that centre.
TEST_F(HistogramMeasurementsTest, OneBinOverTheWholeRange) {
    lib.settings.voltageHistogramLow = -DBL_MAX;
    lib.settings.voltageHistogramHigh = DBL_MAX;
    lib.settings.voltageHistogramSize = 1;
    load({0.5, -1e300, 1e308, -DBL_MAX});
    const Array h = array(4004);
    ASSERT_EQ(h.status, 0);
    EXPECT_EQ(h.values, (std::vector<double>{4}));
    EXPECT_EQ(h.firstX, 0.0);
    EXPECT_EQ(h.increment, HUGE_VAL);
    for (uint32_t id : {2000u, 2001u, 2005u, 2006u, 2010u}) EXPECT_EQ(value(id), 0.0) << id;
    EXPECT_EQ(value(2004), 4.0);
}

TEST_F(HistogramMeasurementsTest, StatisticsOfThreeBins) {
    // 10 hits 2.03125 V below a centre bin of 80 hits and 10 above it.
    std::vector<double> x(80, centre(128));
    x.insert(x.end(), 10, centre(102));
    x.insert(x.end(), 10, centre(154));
    load(x);
    const double d = centre(154) - centre(128);
    EXPECT_EQ(value(2000), centre(128));
    EXPECT_NEAR(value(2001), d * std::sqrt(20.0 / 99), 1e-12);
    EXPECT_EQ(value(2003), centre(128));
    EXPECT_EQ(value(2006), centre(102));
    EXPECT_EQ(value(2005), centre(154));
    EXPECT_EQ(value(2002), centre(154) - centre(102));
    EXPECT_EQ(value(2010), centre(128));
    EXPECT_DOUBLE_EQ(value(2007), 80.0);
    EXPECT_DOUBLE_EQ(value(2008), 80.0);
    EXPECT_DOUBLE_EQ(value(2009), 100.0);
}

TEST_F(HistogramMeasurementsTest, TimeHistogramCountsSamplesInsideTheVoltBounds) {
    std::vector<double> x(1000, 0.0);
    for (int i = 0; i < 1000; i += 10) x[static_cast<std::size_t>(i)] = 15.0;  // above the volt bounds
    load(x, -0.0005, 1e-6);
    EXPECT_EQ(value(3011), 900.0);
    const Array h = array(4005);
    ASSERT_EQ(h.values.size(), 256u);
    EXPECT_EQ(sum(h.values), 900.0);
    EXPECT_DOUBLE_EQ(h.increment, 1e-3 / 256);
    // Time spreads evenly: the mean is near the middle of the record.
    EXPECT_NEAR(value(3000), -0.0005 + 499.5e-6, 2e-6);
}

// Each sample counts into bin floor((x − low) / width) when that is one of
// the bins: a sample below the low edge into none however near it (a
// distance above −1 truncates to bin 0, floors to −1), one a width below or
// at the high edge into none (as one whose distance rounds onto the high
// edge), and those next to an inner edge on its side; NaN and the
// infinities into none. The accumulating histograms at a plain layout, at
// one beyond 2^256 (taken in its scaled domain), and the time histogram over
// its times; each at −1 to 1 in 64 bins with samples half a bin below and
// at either edge (quotients exact). The hits count what the bins hold.
TEST_F(HistogramMeasurementsTest, SamplesAtTheBinEdgesEnterTheBinTheirFlooredDistanceGives) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kHalfBin = 1.0 / 64;  // half of a bin of 2 / 64
    // Samples at times kHalfBin apart from −1 − kHalfBin to 1: those at
    // the four edge times inside the time histogram's volt bounds, every
    // other one above them.
    std::vector<double> edgeTimes(130, 15.0);
    for (const size_t i : {0u, 1u, 128u, 129u}) edgeTimes[i] = 0.0;
    struct Case {
        const char* what;
        uint32_t id;
        double low, high;
        int32_t bins;
        std::vector<double> x;
        double firstX, increment;
        std::vector<std::pair<int, double>> occupied;  // the bins that hold hits
    };
    const std::vector<Case> cases = {
        {"volts, plain", 4004, -10.0, 10.0, 256,
         {-10.078125, -10.05, std::nextafter(-10.0, -inf), -10.0, -9.921875,
          std::nextafter(-9.921875, -inf), 9.95, 10.0, std::nextafter(10.0, 0.0), nan, inf, -inf, 1e300,
          -1e300},
         0.0, 1.0, {{0, 2}, {1, 1}, {255, 1}}},
        {"volts, scaled", 4004, -1e300, 1e300, 4,
         {-1.4e300, -1.6e300, -1e300, 2.5e299, 9.9e299, 1e300, 1.7e308, -inf, nan},
         0.0, 1.0, {{0, 1}, {2, 1}, {3, 1}}},
        {"time", 4005, 0.0, 4.0, 4, std::vector<double>(13, 0.0), -1.5, 0.5,
         {{0, 2}, {1, 2}, {2, 2}, {3, 2}}},
        {"volts, half a bin below and at either edge", 4004, -1.0, 1.0, 64,
         {-1.0 - kHalfBin, -1.0, 1.0 - kHalfBin, 1.0}, 0.0, 1.0, {{0, 1}, {63, 1}}},
        {"time, half a bin below and at either edge", 4005, -1.0, 1.0, 64, edgeTimes,
         -1.0 - kHalfBin, kHalfBin, {{0, 1}, {63, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        measArray s;
        measLib l{&s};
        if (c.id == 4004) {
            l.settings.voltageHistogramLow = c.low;
            l.settings.voltageHistogramHigh = c.high;
            l.settings.voltageHistogramSize = c.bins;
        } else {
            l.settings.timeHistogramLowTime = c.low;
            l.settings.timeHistogramHighTime = c.high;
            l.settings.timeHistogramSize = c.bins;
        }
        load(s, l, c.x, c.firstX, c.increment);
        const Array h = array(l, c.id);
        ASSERT_EQ(h.status, 0);
        std::vector<double> expected(static_cast<size_t>(c.bins), 0.0);
        for (const auto& [bin, hits] : c.occupied) expected[static_cast<size_t>(bin)] = hits;
        EXPECT_EQ(h.values, expected);
        // The histogram's hits: 2004 for the voltage one, 3011 for the time one.
        const Scalar hits = scalar(l, c.id == 4004 ? 2004 : 3011);
        EXPECT_EQ(hits.status, 0);
        EXPECT_EQ(hits.value, sum(expected));
    }
}

TEST_F(HistogramMeasurementsTest, BoundsOutOfOrder) {
    lib.settings.timeHistogramLowTime = lib.settings.timeHistogramHighTime;
    load({0.1, 0.2, 0.3});
    EXPECT_EQ(scalar(4005).status, 44);
    EXPECT_EQ(scalar(3000).status, 44);
    EXPECT_EQ(value(4004), 3.0);
    lib.settings.voltageHistogramLow = 10.0;
    lib.clearStats(4004);
    load({0.1, 0.2, 0.3});
    EXPECT_EQ(scalar(2004).status, 44);
}

}  // namespace
