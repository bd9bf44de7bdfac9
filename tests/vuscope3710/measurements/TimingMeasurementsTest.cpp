#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/TimingMeasurements.h"

namespace {

using meastest::generate;
using meastest::sine;

class TimingMeasurementsTest : public meastest::MeasLibFixture {
  protected:
    // Reference levels in volts.
    static void levels(measLib& l, double low, double mid, double high) {
        l.settings.refLevelUnits = 0;
        l.settings.lowRef = low;
        l.settings.midRef = mid;
        l.settings.highRef = high;
    }
    void levels(double low, double mid, double high) { levels(lib, low, mid, high); }
};

TEST_F(TimingMeasurementsTest, SineOfTwoAndAHalfPeriods) {
    levels(-0.5, 0.0, 0.5);
    for (double sign : {1.0, -1.0}) {
        std::vector<double> x = sine(250, sign, 100.0, 0.5);
        load(x, 0.0, 1e-6);
        EXPECT_NEAR(value(3), 100e-6, 1e-15) << sign;
        EXPECT_NEAR(value(2), 1e4, 1e-6) << sign;
        EXPECT_NEAR(value(1015), 100e-6, 1e-15) << sign;
        EXPECT_NEAR(value(1016), 1e4, 1e-6) << sign;
    }
}

TEST_F(TimingMeasurementsTest, SignalInsideTheHysteresisBandHasNoCrossing) {
    levels(-0.5, 0.0, 0.5);
    lib.settings.hysteresis = 0.001;
    load(sine(250, 0.0005, 100.0, 0.5));
    for (uint32_t id : {3u, 1015u, 12u, 11u, 14u}) EXPECT_EQ(scalar(id).status, 1) << id;
    const Scalar f = scalar(2);
    EXPECT_EQ(f.status, 1);
    EXPECT_EQ(f.value, 0.0);
}

TEST(MeasCrossings, NoisyEdgeRecrossingInsideTheBandCountsOnce) {
    std::vector<double> x(10, -1.0);
    for (int i = 0; i < 10; ++i) x.push_back(i % 2 == 0 ? 0.004 : -0.004);
    x.insert(x.end(), 10, 1.0);
    measPeriod period;
    measCrossing c[4];
    uint32_t found = 9;
    period.findCrossings(x.data(), static_cast<uint32_t>(x.size()), c, 4, &found, 2.0, 0.0, 0.01);
    ASSERT_EQ(found, 1u);
    EXPECT_EQ(c[0].direction, 1);
    EXPECT_DOUBLE_EQ(c[0].time, 2.0 * (9 + 1.0 / 1.004));
    period.findCrossings(x.data(), static_cast<uint32_t>(x.size()), c, 0, &found, 2.0, 0.0, 0.01);
    EXPECT_EQ(found, 0u);
    period.findCrossings(x.data(), 1, c, 4, &found, 2.0, 0.0, 0.01);
    EXPECT_EQ(found, 0u);
}

TEST_F(TimingMeasurementsTest, PulseWidthsAndDutyCycles) {
    levels(0.1, 0.5, 0.9);
    // Low for 10 samples, high for 30, low for 60, high again.
    const auto pulses = [](bool startHigh) {
        return generate(120, [startHigh](int i) {
            const bool high = (i >= 10 && i < 40) || i >= 100;
            return high != startHigh ? 1.0 : 0.0;
        });
    };
    load(pulses(false));
    EXPECT_DOUBLE_EQ(value(12), 30.0);
    EXPECT_DOUBLE_EQ(value(11), 60.0);
    EXPECT_DOUBLE_EQ(value(3), 90.0);
    EXPECT_DOUBLE_EQ(value(14), 100.0 * 30 / 90);
    EXPECT_DOUBLE_EQ(value(13), 100.0 - 100.0 * 30 / 90);
    load(pulses(true));
    EXPECT_DOUBLE_EQ(value(11), 30.0);
    EXPECT_DOUBLE_EQ(value(12), 60.0);
    EXPECT_DOUBLE_EQ(value(14), 100.0 * 60 / 90);
    // The same shares with times near the largest double (100 times the
    // width overflows).
    load(pulses(false), 0.0, 1e305);
    EXPECT_DOUBLE_EQ(value(14), 100.0 * 30 / 90);
    EXPECT_DOUBLE_EQ(value(13), 100.0 - 100.0 * 30 / 90);
    // One crossing only: no width.
    load(generate(50, [](int i) { return i < 25 ? 0.0 : 1.0; }));
    EXPECT_EQ(scalar(12).status, 1);
    EXPECT_EQ(scalar(11).status, 1);
}

TEST_F(TimingMeasurementsTest, RiseAndFallTimeOfARamp) {
    load(generate(11, [](int i) { return i / 10.0; }));
    lib.settings.refLevelUnits = 0;
    lib.settings.lowRef = 0.1;
    lib.settings.highRef = 0.9;
    EXPECT_EQ(scalar(0).status, 8);  // the default mid level of 50 V lies above 0.9 V
    lib.settings.midRef = 0.5;
    EXPECT_NEAR(value(0), 8.0, 1e-12);
    EXPECT_EQ(scalar(1).status, 3);  // no falling edge
    EXPECT_NEAR(value(1010), 0.1, 1e-12);
    load(generate(11, [](int i) { return (10 - i) / 10.0; }), 0.0, 0.5);
    EXPECT_NEAR(value(1), 4.0, 1e-12);
    EXPECT_NEAR(value(1011), -0.2, 1e-12);
}

TEST_F(TimingMeasurementsTest, RiseTimeSkipsAnEdgeTheRecordStartsIn) {
    std::vector<double> x = {0.5, 0.7, 0.95, 1.0, 1.0, 1.0, 0.0, 0.0};
    for (int i = 1; i <= 20; ++i) x.push_back(i / 20.0);  // 0.05 V steps
    x.insert(x.end(), 5, 1.0);
    load(x);
    levels(0.1, 0.5, 0.9);
    // From 0.1 V (sample 9) to 0.9 V (sample 25).
    EXPECT_NEAR(value(0), 16.0, 1e-12);
}

TEST_F(TimingMeasurementsTest, ZeroTransitionTimeFailsTheSlewRate) {
    levels(0.5, 0.5, 0.5);
    load(generate(11, [](int i) { return i / 10.0; }));
    EXPECT_EQ(value(0), 0.0);
    EXPECT_EQ(scalar(1010).status, 20);
}

// Reference levels near the ends of the range of doubles, whose difference
// overflows: the slew rate is still their difference over the transition time
// where that is a double (an overflow of the quotient alone gives ±inf).
TEST_F(TimingMeasurementsTest, SlewRateBetweenLevelsWhoseDifferenceOverflows) {
    constexpr double kMax = std::numeric_limits<double>::max();
    levels(-0.8 * kMax, 0.0, 0.8 * kMax);
    const auto ramp = [](bool rising) {
        return generate(11, [rising](int i) { return (rising ? i - 5 : 5 - i) / 5.0 * kMax; });
    };
    struct Case {
        bool rising;
        double increment;
        double slewRate;  // ±1.6 kMax over 8 increments
    };
    const Case cases[] = {{true, 1.0, 0.2 * kMax},
                          {false, 1.0, -0.2 * kMax},
                          {true, 4.0, 0.05 * kMax},
                          {true, 0.1, std::numeric_limits<double>::infinity()},
                          {false, 0.1, -std::numeric_limits<double>::infinity()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rising) + " " + std::to_string(c.increment));
        load(ramp(c.rising), 0.0, c.increment);
        const uint32_t id = c.rising ? 1010 : 1011;
        const Scalar slew = scalar(id);
        ASSERT_EQ(slew.status, 0);
        if (std::isinf(c.slewRate))
            EXPECT_EQ(slew.value, c.slewRate);
        else
            EXPECT_NEAR(slew.value / c.slewRate, 1.0, 1e-12) << slew.value;
    }
}

class TimeDelayTest : public TimingMeasurementsTest {
  protected:
    void SetUp() override {
        levels(lib, -0.5, 0.0, 0.5);
        levels(partner, -0.5, 0.0, 0.5);
        lib.settings.partner = &partner;
    }
    measArray partnerSamples;
    measLib partner{&partnerSamples};
};

// The phase is the same share of the period at any time scale, up to times
// near the largest double (where 360 times the delay overflows).
TEST_F(TimeDelayTest, ShiftedSinesGiveDelayAndPhase) {
    for (double increment : {1e-6, 1e305}) {
        SCOPED_TRACE(increment);
        load(sine(400, 1.0, 100.0, -0.3), 0.0, increment);
        load(partnerSamples, partner, sine(400, 1.0, 100.0, -0.3 - meastest::kTwoPi * 7.3 / 100), 0.0,
             increment);
        EXPECT_NEAR(value(1014) / increment, 7.3, 1e-3);
        EXPECT_NEAR(value(1018), 360 * 7.3 / 100, 1e-3);
    }
}

TEST_F(TimeDelayTest, PartnerCrossingTheOtherWayFirstUsesItsSecond) {
    load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
    load(partnerSamples, partner, sine(400, 1.0, 100.0, -0.3 - meastest::kTwoPi * 0.6), 0.0, 1e-6);
    EXPECT_NEAR(value(1014), 60e-6, 1e-9);
}

TEST_F(TimeDelayTest, DelayComparesAbsoluteTimes) {
    load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
    load(partnerSamples, partner, sine(400, 1.0, 100.0, -0.3 - meastest::kTwoPi * 7.3 / 100), 2e-6, 1e-6);
    EXPECT_NEAR(value(1014), 9.3e-6, 1e-9);
}

TEST_F(TimeDelayTest, FailuresOfEitherChannel) {
    load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
    EXPECT_EQ(scalar(1014).status, 7);  // the partner holds no samples
    load(partnerSamples, partner, std::vector<double>(400, 0.2), 0.0, 1e-6);
    EXPECT_EQ(scalar(1014).status, 1);
    lib.settings.partner = nullptr;
    EXPECT_EQ(scalar(1014).status, 46);
    EXPECT_EQ(scalar(1018).status, 46);
}

// The partner's interpolation step runs before its length is read: the
// first request after a new waveform searches the whole interpolated record
// (the matching crossing lies beyond its first fifth).
TEST_F(TimeDelayTest, PartnersInterpolationStepRunsBeforeItsLengthIsRead) {
    partner.settings.interpolationSamplingFactor = 5.0;
    partner.settings.polynomialInterpolationOrder = 1;
    ASSERT_EQ(partner.addProcessingStep(4011), 0);
    for (double shift : {85.0, 60.0}) {
        SCOPED_TRACE(shift);
        load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
        load(partnerSamples, partner, sine(400, 1.0, 100.0, -0.3 - meastest::kTwoPi * shift / 100), 0.0, 1e-6);
        EXPECT_NEAR(value(1014), shift * 1e-6, 1e-8);
        EXPECT_GT(partner.sampleCount(), 1900u) << "the interpolated record";
    }
}

// Only the time both records cover is searched: with the partner's record
// starting later, this channel's crossing is the first one at or after the
// partner's start; records that start together keep a leading partner's
// negative delay.
TEST_F(TimeDelayTest, BothRecordsAreSearchedOverTheTimeBothCover) {
    struct Case {
        double partnerFirstX;  // seconds
        double delay;          // the partner lags by it
    };
    for (const Case& c : {Case{30e-6, 7.3e-6}, Case{60e-6, 7.3e-6}, Case{30e-6, -3e-6}, Case{0.0, -3e-6},
                          Case{2e-6, 20e-6}}) {
        SCOPED_TRACE(testing::Message() << c.partnerFirstX << " " << c.delay);
        load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
        // The same sine on the partner's own time axis, delay later.
        const std::vector<double> partnerWave = generate(400, [&](int i) {
            const double t = c.partnerFirstX + i * 1e-6;
            return std::sin(meastest::kTwoPi * (t - c.delay) / 100e-6 - 0.3);
        });
        load(partnerSamples, partner, partnerWave, c.partnerFirstX, 1e-6);
        EXPECT_NEAR(value(1014), c.delay, 1e-8);
        EXPECT_NEAR(value(1018), 360 * c.delay / 100e-6, 1e-2);
    }
}

// Delay and phase depend on both channels: a new waveform, a changed step or
// a changed setting of the partner alone gives a new result.
TEST_F(TimeDelayTest, ResultsFollowThePartnersSamplesStepsAndSettings) {
    const auto shifted = [](double samples) {
        return sine(400, 1.0, 100.0, -0.3 - meastest::kTwoPi * samples / 100);
    };
    load(sine(400, 1.0, 100.0, -0.3), 0.0, 1e-6);
    // Without its step, the gain changes nothing.
    partner.settings.arrayGain = -1.0;
    load(partnerSamples, partner, shifted(7.3), 0.0, 1e-6);
    struct Expected {
        const char* change;
        std::function<void()> apply;
        double delay;
    };
    const Expected steps[] = {
        {"none", [] {}, 7.3e-6},
        {"partner's new waveform", [&] { load(partnerSamples, partner, shifted(12.0), 0.0, 1e-6); }, 12e-6},
        // A rising edge reaches 0.5 a twelfth of a period after 0.
        {"partner's mid reference", [&] { levels(partner, -0.9, 0.5, 0.9); }, 12e-6 + 100e-6 / 12},
        {"partner's mid reference back", [&] { levels(partner, -0.5, 0.0, 0.5); }, 12e-6},
        // The inverted partner first falls: its second crossing rises.
        {"partner's step",
         [&] {
             ASSERT_EQ(partner.addProcessingStep(4026), 0);
             load(partnerSamples, partner, shifted(12.0), 0.0, 1e-6);
         },
         62e-6},
        {"partner's steps cleared",
         [&] {
             partner.clearProcessingSteps();
             load(partnerSamples, partner, shifted(12.0), 0.0, 1e-6);
         },
         12e-6},
    };
    for (const Expected& e : steps) {
        SCOPED_TRACE(e.change);
        e.apply();
        EXPECT_NEAR(value(1014), e.delay, 1e-8);
        EXPECT_NEAR(value(1018), 360 * e.delay / 100e-6, 1e-2);
    }
}

TEST_F(TimingMeasurementsTest, StatisticsCountEachWaveformOnce) {
    levels(-0.5, 0.0, 0.5);
    double v, mean, stdev, min, max;
    int32_t count = 0;
    for (double period : {100.0, 110.0, 120.0}) {
        load(sine(400, 1.0, period, 0.5));
        ASSERT_EQ(lib.computeStatistics(3, &v, &mean, &stdev, &min, &max, &count), 0);
    }
    EXPECT_EQ(count, 3);
    EXPECT_NEAR(mean, 110.0, 1e-9);
    EXPECT_NEAR(min, 100.0, 1e-9);
    ASSERT_EQ(lib.computeStatistics(3, &v, &mean, &stdev, &min, &max, &count), 0);
    EXPECT_EQ(count, 3);
}

}  // namespace

namespace {

// A scalar measurement as a processing step evaluates the last-acquisition
// histogram on the way (through the mid reference level): its 256 bins must
// not make the 58 processed samples count more than their buffer holds.
TEST_F(TimingMeasurementsTest, ScalarStepWithAnArrayDependencyStaysInItsBuffer) {
    load(sine(58, 1.0, 20.0, 0.5));
    ASSERT_EQ(lib.addProcessingStep(3), 0);
    const Scalar period = scalar(3);
    EXPECT_GE(period.status, 0);
    EXPECT_LE(period.status, 49);
    EXPECT_LE(lib.sampleCount(), 58u);
}

}  // namespace
