#include "measurements/measLib.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfenv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <set>
#include <stdexcept>
#include <vector>

#include "MeasLibFixture.h"
#include "measurements/MeasurementFactory.h"
#include "vuscope3710Attributes.h"

namespace {

// The library fixture with a ramp generator.
class MeasLibTest : public meastest::MeasLibFixture {
  protected:
    static std::vector<double> ramp(int n) {
        std::vector<double> v(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) v[static_cast<std::size_t>(i)] = i;
        return v;
    }
};

}  // namespace

TEST_F(MeasLibTest, RegistryHoldsTheObjectsInCreationOrder) {
    const measRegistry& registry = lib.context().registry;
    EXPECT_EQ(registry.slotCount(), 92u);
    const uint32_t first[] = {3, 2, 7, 6, 4001, 8, 9, 15, 5, 10};
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(measFactory::idAt(i), first[i]);
    EXPECT_EQ(measFactory::idAt(37), 4008u);
    EXPECT_EQ(measFactory::idAt(65), 4027u);
    EXPECT_EQ(measFactory::idAt(66), 2000u);
    EXPECT_EQ(measFactory::idAt(78), 2011u);
    EXPECT_EQ(measFactory::idAt(79), 3000u);
    EXPECT_EQ(measFactory::idAt(90), 4005u);
    EXPECT_EQ(measFactory::idAt(91), 3011u);
    EXPECT_THROW(measFactory::idAt(92), std::out_of_range);
    std::set<uint32_t> ids;
    for (uint32_t i = 0; i < 92; ++i) {
        const uint32_t id = measFactory::idAt(i);
        ids.insert(id);
        EXPECT_NE(lib.measurement(id), &lib.context().invalid) << id;
        EXPECT_EQ(lib.context().objects[i].get(), lib.measurement(id)) << id;
    }
    EXPECT_EQ(ids.size(), 92u);
    EXPECT_EQ(lib.context().status, 0);
    EXPECT_EQ(lib.measurement(4028), &lib.context().invalid);
}

TEST_F(MeasLibTest, NewWaveformFlag) {
    EXPECT_TRUE(lib.isNewWaveform());
    load({1, 2, 3});
    uint32_t count = 0;
    double firstX = 0, increment = 0;
    EXPECT_EQ(lib.computeArray(4000, 0, nullptr, &count, &firstX, &increment), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(lib.isNewWaveform());
    double value = 0;
    EXPECT_EQ(lib.computeScalar(4000, &value), 0);
    EXPECT_FALSE(lib.isNewWaveform());
}

TEST_F(MeasLibTest, Id4000AndEntryErrors) {
    load({1, -2, 3});
    double value = 7, mean = 7, stdev = 7, min = 7, max = 7;
    int32_t count = 7;
    EXPECT_EQ(lib.computeScalar(4000, &value), 0);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(lib.computeStatistics(4000, &value, &mean, &stdev, &min, &max, &count), 0);
    EXPECT_EQ(mean + stdev + min + max + count, 0);
    const Array a = array(4000);
    EXPECT_EQ(a.status, 0);
    EXPECT_EQ(a.values, (std::vector<double>{1, -2, 3}));

    EXPECT_EQ(lib.computeScalar(6, nullptr), 40);
    EXPECT_EQ(lib.computeStatistics(6, &value, &mean, nullptr, &min, &max, &count), 40);
    uint32_t n = 0;
    EXPECT_EQ(lib.computeArray(4000, 3, value == 0 ? nullptr : &value, &n, nullptr, &mean), 40);
    EXPECT_EQ(lib.computeScalar(12345, &value), 6);
    EXPECT_EQ(lib.computeScalar(6, &value), 0);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(lib.computeStatistics(4001, &value, &mean, &stdev, &min, &max, &count), 0);
    EXPECT_EQ(value, 3);  // the samples in the last-acquisition histogram
    EXPECT_EQ(count, 1);
    EXPECT_EQ(array(9999).status, 6);

    // A scalar object has no elements.
    lib.computeScalar(4000, &value);
    EXPECT_EQ(lib.measurement(5)->elementCount(), 1u);
    EXPECT_EQ(lib.context().status, 6);
}

TEST_F(MeasLibTest, ValidationBeforeComputing) {
    double value = 0;
    EXPECT_EQ(lib.computeScalar(4017, &value), 7);  // no samples
    load({1, 2, 3}, 0, 0);
    EXPECT_EQ(array(4000).status, 10);
    load({1, 2, 3});
    lib.settings.midRef = 95;
    EXPECT_EQ(array(4000).status, 8);
    lib.settings.midRef = 50;
    EXPECT_EQ(array(4000).status, 0);
}

// Sizes and orders beyond the limits the driver states (negative ones too)
// fail every request, and the addition of a processing step, with status 13
// before anything is computed or allocated; the limits themselves are
// accepted.
TEST_F(MeasLibTest, SizesAndOrdersBeyondTheirLimitsAreRefused) {
    struct Setting {
        const char* name;
        std::function<void(measSettings&, double)> set;
        double max;
    };
    const Setting settings[] = {
        {"filter order", [](measSettings& s, double v) { s.filterOrder = static_cast<int32_t>(v); },
         VUSCOPE_VAL_MEAS_FILTER_ORDER_MAX},
        {"filter taps", [](measSettings& s, double v) { s.filterTaps = static_cast<int32_t>(v); },
         VUSCOPE_VAL_MEAS_FILTER_TAPS_MAX},
        {"interpolation order",
         [](measSettings& s, double v) {
             s.polynomialInterpolationOrder = static_cast<int32_t>(v);
         },
         VUSCOPE_VAL_MEAS_POLYNOMIAL_INTERPOLATION_ORDER_MAX},
        {"sampling factor", [](measSettings& s, double v) { s.interpolationSamplingFactor = v; },
         VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX},
        {"last-acquisition histogram",
         [](measSettings& s, double v) { s.lastAcqHistogramSize = static_cast<int32_t>(v); },
         VUSCOPE_VAL_MEAS_LAST_ACQ_HISTOGRAM_SIZE_MAX},
        {"voltage histogram",
         [](measSettings& s, double v) { s.voltageHistogramSize = static_cast<int32_t>(v); },
         VUSCOPE_VAL_MEAS_VOLTAGE_HISTOGRAM_SIZE_MAX},
        {"time histogram",
         [](measSettings& s, double v) { s.timeHistogramSize = static_cast<int32_t>(v); },
         VUSCOPE_VAL_MEAS_TIME_HISTOGRAM_SIZE_MAX},
    };
    load(ramp(64));
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.name);
        for (double refused : {setting.max + 1, -1.0, 2147483647.0, double{1 << 30}}) {
            setting.set(lib.settings, refused);
            // A factor that is not positive keeps its own status.
            const int32_t expected =
                refused < 0 && setting.max == VUSCOPE_VAL_MEAS_INTERPOLATION_SAMPLING_FACTOR_MAX
                    ? 42
                    : 13;
            EXPECT_EQ(scalar(1005).status, expected) << refused;
            EXPECT_EQ(array(4001).status, expected) << refused;
            // A step keeps the settings it was added with: refused at once.
            EXPECT_EQ(lib.addProcessingStep(4001), expected == 13 ? 13 : 0) << refused;
            lib.clearProcessingSteps();
        }
        setting.set(lib.settings, setting.max);
        EXPECT_EQ(scalar(1005).status, 0);
        lib.settings = measSettings{};
    }
}

TEST_F(MeasLibTest, StepsRunWithTheirSnapshotsOncePerWaveform) {
    lib.settings.arrayGain = 2;
    EXPECT_EQ(lib.addProcessingStep(4026), 0);
    lib.settings.arrayOffset = 1;
    lib.settings.arrayGain = 5;  // not the gain step's
    EXPECT_EQ(lib.addProcessingStep(4025), 0);
    EXPECT_EQ(lib.addProcessingStep(4000), 0);  // ignored
    EXPECT_EQ(lib.context().stepCount, 2u);
    load({0, 1, 2});
    EXPECT_EQ(array(4000).values, (std::vector<double>{1, 3, 5}));
    // A settings change does not run the steps again over the processed samples.
    lib.settings.arrayOffset = 7;
    EXPECT_EQ(array(4000).values, (std::vector<double>{1, 3, 5}));
    EXPECT_EQ(array(4025).values, (std::vector<double>{8, 10, 12}));
    load({1, 1, 1});
    EXPECT_EQ(array(4000).values, (std::vector<double>{3, 3, 3}));
}

TEST_F(MeasLibTest, StepLimitsAndFailures) {
    for (int i = 0; i < 100; ++i) ASSERT_EQ(lib.addProcessingStep(4000 + 25 * (i % 2)), 0);
    EXPECT_EQ(lib.context().stepCount, 50u);
    for (int i = 0; i < 50; ++i) ASSERT_EQ(lib.addProcessingStep(4025), 0);
    EXPECT_EQ(lib.addProcessingStep(4025), 30);
    lib.clearProcessingSteps();
    EXPECT_EQ(lib.context().stepCount, 0u);

    lib.settings.arrayGain = 3;
    EXPECT_EQ(lib.addProcessingStep(4026), 0);
    EXPECT_EQ(lib.addProcessingStep(777), 0);  // fails when it runs
    EXPECT_EQ(lib.addProcessingStep(4026), 0);
    load({1, 2});
    EXPECT_EQ(array(4000).status, 6);
    // The samples hold the last good step's result.
    EXPECT_EQ(lib.sampleCount(), 2u);
    EXPECT_EQ(samples.data[0], 3);
    EXPECT_EQ(samples.data[1], 6);
}

// A step runs with the settings it was added with, checked as a computation's
// settings are: a step added while its own setting was invalid fails every
// computation of the waveform with that setting's status, after the setting
// was made valid again and after any other change of settings, until the
// steps are cleared and a new waveform arrives.
TEST_F(MeasLibTest, StepsAddedWithInvalidSettingsFailEveryComputationOfTheWaveform) {
    struct Case {
        const char* name;
        std::function<void(measSettings&)> spoil;
        uint32_t step;
        int32_t status;
    };
    const Case cases[] = {
        {"histogram of 0 bins", [](measSettings& s) { s.lastAcqHistogramSize = 0; }, 4001, 39},
        {"voltage histogram of 0 bins", [](measSettings& s) { s.voltageHistogramSize = 0; }, 4004,
         39},
        {"interpolation factor 0", [](measSettings& s) { s.interpolationSamplingFactor = 0; }, 4011,
         42},
        {"interpolation order 0", [](measSettings& s) { s.polynomialInterpolationOrder = 0; }, 4011,
         41},
        {"FIR of 0 taps", [](measSettings& s) { s.filterTaps = 0; }, 4021, 36},
        {"Butterworth of order 0", [](measSettings& s) { s.filterOrder = 0; }, 4017, 32},
        {"transient of 100 %", [](measSettings& s) { s.filterTransientPercent = 100; }, 4017, 43},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(lib.settings);
        ASSERT_EQ(lib.addProcessingStep(c.step), 0);
        lib.settings = measSettings{};
        load(ramp(64));
        EXPECT_EQ(scalar(6).status, c.status);
        EXPECT_EQ(scalar(6).status, c.status);  // the same waveform again
        lib.settings.arrayOffset = 1;
        EXPECT_EQ(array(4000).status, c.status);
        lib.settings = measSettings{};
        lib.clearProcessingSteps();
        load(ramp(64));
        EXPECT_EQ(scalar(6).value, 63.0);
    }
}

// The last-acquisition histogram never indexes a bin when it has none, even
// under settings no computation lets through.
TEST_F(MeasLibTest, HistogramOfNoBinsIndexesNone) {
    load(ramp(64));
    ASSERT_EQ(scalar(5).status, 0);
    lib.context().settings->lastAcqHistogramSize = 0;
    baseMeas* histogram = lib.measurement(4001);
    histogram->invalidate();
    histogram->getValue();
    EXPECT_EQ(lib.context().status, 39);
    lib.context().settings->lastAcqHistogramSize = 256;
}

TEST_F(MeasLibTest, TwoChannelRule) {
    measArray otherSamples;
    measLib other(&otherSamples);
    load({1, 2, 3, 4});
    load(otherSamples, other, {2, 0, 4});
    double value = 0;
    lib.settings.partner = &lib;
    lib.settings.arrayGain = 9;
    EXPECT_EQ(lib.computeScalar(4012, &value), 46);
    EXPECT_EQ(lib.context().settings->arrayGain, 1);  // nothing copied
    EXPECT_TRUE(lib.isNewWaveform());
    lib.settings.partner = nullptr;
    EXPECT_EQ(array(4013).status, 46);
    lib.settings.partner = &other;
    EXPECT_EQ(array(4012).values, (std::vector<double>{2, 0, 12, 0}));
    EXPECT_EQ(array(4013).values, (std::vector<double>{3, 2, 7, 4}));
    EXPECT_EQ(array(4014).values, (std::vector<double>{-1, 2, -1, 4}));
    const Array divided = array(4015);
    EXPECT_EQ(divided.values,
              (std::vector<double>{0.5, 1.7976931348623157e308, 0.75, 1.7976931348623157e308}));

    other.settings.partner = &lib;
    EXPECT_EQ(other.addProcessingStep(4013), 0);
    EXPECT_TRUE(other.hasTwoChannelProcessing());
    EXPECT_EQ(array(4012).status, 47);
    EXPECT_EQ(lib.addProcessingStep(4014), 47);
    other.clearProcessingSteps();
    EXPECT_FALSE(other.hasTwoChannelProcessing());
}

TEST_F(MeasLibTest, ElementWiseAndDerivedArrays) {
    load({2, -4, 0, 8}, 10, 0.5);
    const Array inverse = array(4008);
    EXPECT_EQ(inverse.values, (std::vector<double>{0.5, -0.25, 0, 0.125}));
    EXPECT_EQ(inverse.firstX, 10);
    EXPECT_EQ(inverse.increment, 0.5);

    const Array derivative = array(4007);
    EXPECT_EQ(derivative.values, (std::vector<double>{-2, 12}));
    EXPECT_EQ(derivative.firstX, 10.5);

    load(std::vector<double>(6, 1.0));
    const Array integral = array(4006);
    EXPECT_EQ(integral.status, 0);
    ASSERT_EQ(integral.values.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(integral.values[i], i + 1.0, 1e-12);
    EXPECT_EQ(integral.firstX, 1);

    load({5});
    EXPECT_EQ(array(4007).status, 7);
    EXPECT_EQ(array(4006).status, 7);
    // Two samples leave no value between the ends to integrate: refused
    // before any value of the (empty) result is looked at.
    load({5, 6});
    EXPECT_EQ(array(4006).status, 7);
}

// The derivative of a record with a pair of samples at the end of the range,
// against the direct formula bit for bit: the central difference over twice
// the increment, taken again in halves where it is not finite. Short and
// long records, the pair at the start, in the middle and at the end.
TEST_F(MeasLibTest, DerivativeBeyondTheRangeBitForBit) {
    const double inf = HUGE_VAL;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double topQuotient = std::ldexp(DBL_MAX, -19);  // over 2 · 2^-20: the largest double
    struct Case {
        const char* name;
        double increment;
        double before;  // x[p]
        double after;   // x[p + 2]
    };
    const Case cases[] = {
        {"ordinary", 0x1p-20, 0.5, -0.25},
        {"quotient the largest double", 0x1p-20, 0.0, topQuotient},
        {"quotient just beyond the range", 0x1p-20, -std::ldexp(1.0, 1023 - 19 - 52), topQuotient},
        {"quotient beyond the range downwards", 0x1p-20, topQuotient, -topQuotient},
        {"difference beyond the range, halves within", 4.0, -DBL_MAX, DBL_MAX},
        {"an infinite sample", 1.0, 0.5, inf},
        {"infinite samples of one sign", 1.0, inf, inf},
        {"a NaN sample", 1.0, nan, 0.5},
    };
    for (const uint32_t n : {1000u, 70000u})
        for (const Case& c : cases)
            for (const uint32_t p : {0u, n / 2, n - 3}) {
                std::vector<double> x = meastest::generate(static_cast<int>(n), [](int i) { return (i % 7) * 0.125; });
                x[p] = c.before;
                x[p + 2] = c.after;
                load(x, 0.0, c.increment);
                const Array d = array(4007, n);
                ASSERT_EQ(d.status, 0) << c.name;
                ASSERT_EQ(d.values.size(), n - 2u) << c.name;
                for (uint32_t i = 0; i < n - 2; ++i) {
                    double expected = (x[i + 2] - x[i]) / (2 * c.increment);
                    if (!(std::fabs(expected) <= DBL_MAX)) expected = (0.5 * x[i + 2] - 0.5 * x[i]) / c.increment;
                    ASSERT_EQ(std::bit_cast<uint64_t>(d.values[i]), std::bit_cast<uint64_t>(expected))
                        << c.name << ", " << n << " samples, pair at " << p << ", value " << i;
                }
            }
}

// Raises the flags given by double arithmetic, as a caller's own would
// (the C library may raise some in another unit's status).
namespace {
void raiseByArithmetic(int flags) {
    volatile double big = DBL_MAX, zero = 0.0, one = 1.0;
    if ((flags & FE_OVERFLOW) != 0) big = big * 2.0;
    if ((flags & FE_DIVBYZERO) != 0) one = one / zero;
    if ((flags & FE_INVALID) != 0) zero = zero / zero;
}
}  // namespace

// The overflow, division-by-zero and invalid flags after a derivative are
// the caller's, raised or not, on short and long records, where a
// difference left the range (and its halves did not) too; and such a
// difference is taken in halves whatever the caller had raised.
TEST_F(MeasLibTest, DerivativeKeepsTheCallersFlags) {
    constexpr int kBeyond = FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID;
    std::fexcept_t saved;
    std::fegetexceptflag(&saved, FE_ALL_EXCEPT);
    for (const int n : {1000, 70000})
        for (const bool beyond : {false, true})
            for (const int callers : {0, FE_OVERFLOW | FE_DIVBYZERO, FE_INVALID, kBeyond}) {
                std::vector<double> x = meastest::sine(n, 1.0, 100.0);
                const std::size_t p = static_cast<std::size_t>(n) / 2;
                if (beyond) {
                    x[p] = -DBL_MAX;
                    x[p + 2] = DBL_MAX;
                }
                load(x, 0.0, 4.0);
                std::feclearexcept(kBeyond);
                raiseByArithmetic(callers);
                const Array d = array(4007, static_cast<uint32_t>(n));
                const int after = std::fetestexcept(kBeyond);
                std::feclearexcept(kBeyond);
                EXPECT_EQ(after, callers) << n << " samples, flags raised before " << callers
                                          << (beyond ? ", a difference beyond the range" : "");
                ASSERT_EQ(d.status, 0);
                if (beyond) {
                    EXPECT_EQ(d.values[p], DBL_MAX / 4.0) << n << " samples, flags raised before " << callers;
                }
            }
    std::fesetexceptflag(&saved, FE_ALL_EXCEPT);
}

TEST_F(MeasLibTest, WindowsMultiplyTheSamples) {
    load(std::vector<double>(8, 2.0));
    const Array hamming = array(4020);
    ASSERT_EQ(hamming.values.size(), 8u);
    EXPECT_DOUBLE_EQ(hamming.values[0], 0.16);
    EXPECT_DOUBLE_EQ(hamming.values[4], 2.0);
    const Array hanning = array(4009, 5);
    EXPECT_EQ(hanning.values.size(), 5u);
    EXPECT_EQ(hanning.values[0], 0.0);
    EXPECT_EQ(array(4023).values[4], 2.0);
}

TEST_F(MeasLibTest, ImpulseAndFirFilter) {
    load(ramp(1000), 0, 1e-6);
    const Array fir = array(4021);
    EXPECT_EQ(fir.status, 0);
    EXPECT_EQ(fir.values.size(), 976u);
    EXPECT_DOUBLE_EQ(fir.firstX, 24e-6);

    lib.settings.filterTaps = 1002;
    EXPECT_EQ(array(4021).status, 36);
    lib.settings.filterTaps = 25;
    lib.settings.firFilterWindow = 411;
    EXPECT_EQ(array(4021).status, 45);
    lib.settings.firFilterWindow = 409;
    EXPECT_EQ(array(4021).status, 0);

    const Array impulse = array(4027);
    EXPECT_EQ(impulse.values.size(), 1000u);
    EXPECT_EQ(impulse.values[0], 1.0);
    EXPECT_EQ(impulse.values[1], 0.0);
    EXPECT_EQ(impulse.firstX, 0);
    EXPECT_EQ(impulse.increment, 1);

    // After an impulse, FIR output starts at the first full-convolution value:
    // the taps themselves when filtering the impulse.
    lib.settings.firFilterWindow = 0;
    lib.settings.filterCutoffFrequency = 0.1;  // the impulse's rate is 1
    EXPECT_EQ(lib.addProcessingStep(4027), 0);
    load(std::vector<double>(100, 0.0));
    const Array taps = array(4021);
    EXPECT_EQ(taps.status, 0);
    ASSERT_EQ(taps.values.size(), 76u);
    EXPECT_NEAR(taps.values[12], 0.2, 1e-12);  // centre tap: wl/pi = 2 fc / fs
    EXPECT_EQ(taps.values[0], taps.values[24]);
    EXPECT_EQ(taps.values[30], 0.0);
}

TEST_F(MeasLibTest, OneTapFirWithAWindowIsUnwindowed) {
    load({1, 2, 3}, 0, 1e-6);
    lib.settings.filterTaps = 1;
    lib.settings.firFilterWindow = 424;
    const Array fir = array(4021);
    EXPECT_EQ(fir.status, 0);
    ASSERT_EQ(fir.values.size(), 3u);
    EXPECT_DOUBLE_EQ(fir.values[2], 3.0);  // the single tap is wl/pi = 1
}

TEST_F(MeasLibTest, IirFiltersDropTheTransient) {
    load(std::vector<double>(1000, 1.0), 5, 1e-6);
    lib.settings.filterCutoffFrequency = 100000;
    for (uint32_t id : {4017u, 4018u, 4022u}) {
        const Array filtered = array(id);
        EXPECT_EQ(filtered.status, 0) << id;
        EXPECT_EQ(filtered.values.size(), 800u) << id;
        EXPECT_DOUBLE_EQ(filtered.firstX, 5 + 200e-6) << id;
        // Past the transient a low-pass passes the constant.
        EXPECT_NEAR(filtered.values.back(), id == 4018 ? 1 / std::sqrt(std::pow(10, 0.01)) : 1.0,
                    1e-6)
            << id;
        // A smaller capacity gets the first values of the result.
        const Array part = array(id, 10);
        EXPECT_EQ(part.values.size(), 10u);
        for (std::size_t i = 0; i < 10; ++i) EXPECT_EQ(part.values[i], filtered.values[i]) << id;
        EXPECT_EQ(part.firstX, filtered.firstX);
    }
    lib.settings.filterCutoffFrequency = 600000;  // above fs/2
    EXPECT_EQ(array(4017).status, 33);
    lib.settings.filterType = 2;
    lib.settings.filterCenterFrequency = 100000;
    lib.settings.filterWidth = 300000;  // low edge negative
    EXPECT_EQ(array(4017).status, 33);
}

TEST_F(MeasLibTest, PolynomialInterpolation) {
    std::vector<double> line(100);
    for (int i = 0; i < 100; ++i) line[static_cast<std::size_t>(i)] = 3 + 0.5 * i;
    load(line, 1, 0.1);
    const Array up = array(4011);
    EXPECT_EQ(up.status, 0);
    ASSERT_EQ(up.values.size(), 500u);
    EXPECT_DOUBLE_EQ(up.firstX, 1);
    EXPECT_NEAR(up.firstX + 499 * up.increment, 1 + 99 * 0.1, 1e-12);
    for (std::size_t i = 0; i < 500; ++i) {
        const double t = (up.firstX + static_cast<double>(i) * up.increment - 1) / 0.1;
        EXPECT_NEAR(up.values[i], 3 + 0.5 * t, 1e-9) << i;
    }
    lib.settings.polynomialInterpolationOrder = 3;
    const Array cubic = array(4011);
    EXPECT_EQ(cubic.status, 0);
    EXPECT_NEAR(cubic.values[250], 3 + 0.5 * ((cubic.firstX + 250 * cubic.increment - 1) / 0.1),
                1e-9);
    lib.settings.polynomialInterpolationOrder = 100;
    EXPECT_EQ(array(4011).status, 21);
}

TEST_F(MeasLibTest, RunningAverageAndStatistics) {
    load(std::vector<double>(4, 0.0));
    EXPECT_EQ(array(4016).status, 0);
    load(std::vector<double>(4, 2.0));
    EXPECT_EQ(array(4016).values, std::vector<double>(4, 1.0));
    // The clear keeps the current waveform alone; the next enters once.
    EXPECT_EQ(lib.clearStats(4016), 0);
    load(std::vector<double>(4, 5.0));
    EXPECT_EQ(array(4016).values, std::vector<double>(4, 3.5));

    // A waveform not taken yet: the clear leaves nothing.
    lib.markNewWaveform();
    EXPECT_EQ(lib.clearStats(10000), 0);
    double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
    int32_t count = 0;
    for (int i = 0; i < 3; ++i) {
        load({1, 2});
        ASSERT_EQ(lib.computeStatistics(4016, &value, &mean, &stdev, &min, &max, &count), 0);
        // Asking again without a new waveform adds nothing.
        ASSERT_EQ(lib.computeStatistics(4016, &value, &mean, &stdev, &min, &max, &count), 0);
    }
    EXPECT_EQ(count, 3);
    EXPECT_EQ(mean, 2);
    EXPECT_EQ(value, 3);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 3);
}

TEST_F(MeasLibTest, NaNSettingDoesNotInvalidateEveryRequest) {
    lib.settings.filterRipple = std::nan("");
    double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
    int32_t count = 0;
    load({1, 2});
    ASSERT_EQ(lib.computeStatistics(4016, &value, &mean, &stdev, &min, &max, &count), 0);
    ASSERT_EQ(lib.computeStatistics(4016, &value, &mean, &stdev, &min, &max, &count), 0);
    EXPECT_EQ(count, 1);
}

// An object makes its statistics at its first evaluation, under mode 1 only,
// and keeps them when the mode changes: another mode refuses only the
// objects that have none yet. So a library that measured a record before the
// mode changed measures it after, where one new to it refuses it.
TEST_F(MeasLibTest, StatisticsModeOtherThanOneFailsTheFirstEvaluation) {
    load({1, 2, 3});
    lib.settings.statisticsMode = 2;
    EXPECT_EQ(array(4009).status, 15);
    lib.settings.statisticsMode = 1;
    EXPECT_EQ(array(4009).status, 0);

    lib.settings.statisticsMode = 2;
    load({1, 2, 3});
    EXPECT_EQ(array(4009).status, 0);
    EXPECT_EQ(array(4000).status, 15);
    double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
    int32_t count = 0;
    EXPECT_EQ(lib.computeStatistics(4009, &value, &mean, &stdev, &min, &max, &count), 0);
    EXPECT_EQ(count, 2);
}

namespace {

// Processing steps at every stage (what each step leaves, what a measurement
// after it sees, which settings a step checks, what a refused step leaves)
// and running statistics of infinite values.
class ProcessingStepsTest : public meastest::MeasLibFixture {
  protected:
    static std::vector<double> ramp(int n) {
        return meastest::generate(n, [](int i) { return static_cast<double>(i); });
    }
};

// A step that leaves no sample fails the measurement with the no-samples
// code, naming that step, rather than leaving an empty record to the next one.
TEST_F(ProcessingStepsTest, AStepThatLeavesNoSampleFailsNamingItself) {
    struct Case {
        const char* name;
        std::function<void(measSettings&)> set;
        std::vector<uint32_t> steps;
        int samples;
        uint32_t failedStep;
    };
    const Case cases[] = {
        {"interpolation factor 0.0005 of 1000",
         [](measSettings& s) { s.interpolationSamplingFactor = 0.0005; },
         {4011},
         1000,
         1},
        {"interpolation factor 0.01 of 64",
         [](measSettings& s) { s.interpolationSamplingFactor = 0.01; },
         {4011},
         64,
         1},
        {"interpolation factor 1e-300 of 64",
         [](measSettings& s) { s.interpolationSamplingFactor = 1e-300; },
         {4011},
         64,
         1},
        {"derivative of 2", [](measSettings&) {}, {4007}, 2, 1},
        {"running integral of 2", [](measSettings&) {}, {4006}, 2, 1},
        {"Butterworth of 3 at 99 %",
         [](measSettings& s) { s.filterTransientPercent = 99; },
         {4017},
         3,
         1},
        {"empty in the middle of two", [](measSettings&) {}, {4026, 4007, 4026}, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(lib.settings);
        for (const uint32_t step : c.steps) ASSERT_EQ(lib.addProcessingStep(step), 0);
        lib.settings = measSettings{};
        load(ramp(c.samples), 0.0, 1e-8);
        EXPECT_EQ(scalar(6).status, 7);
        EXPECT_EQ(lib.failedProcessingStep(), c.failedStep);
        EXPECT_EQ(array(4000).status, 7);
        EXPECT_EQ(lib.failedProcessingStep(), c.failedStep);
        lib.clearProcessingSteps();
        load(ramp(c.samples), 0.0, 1e-8);
        EXPECT_EQ(scalar(6).status, 0);
    }
}

// After a step, every measurement sees the processed record: nothing the
// step computed on the record it received (the objects it depends on) is
// used again. Each measurement equals the same measurement of the processed
// record in a fresh library.
TEST_F(ProcessingStepsTest, AMeasurementAfterAStepSeesOnlyTheProcessedRecord) {
    struct Case {
        const char* name;
        std::vector<uint32_t> steps;
        std::vector<uint32_t> scalars;
        std::vector<uint32_t> arrays;
    };
    const Case cases[] = {
        {"last-acquisition histogram", {4001}, {5, 6, 7, 8, 9}, {4001}},
        {"two last-acquisition histograms", {4001, 4001}, {5, 6, 7}, {4001}},
        {"phase spectrum", {4002}, {1008, 1009}, {4002, 4003}},
        {"amplitude spectrum", {4003}, {1008, 1009}, {4002, 4003}},
        {"dB spectrum", {4019}, {1008, 1009}, {4003, 4019}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lib.settings.lastAcqHistogramSize = 16;
        for (const uint32_t step : c.steps) ASSERT_EQ(lib.addProcessingStep(step), 0);
        // A sine with an offset: its histograms are not flat.
        load(meastest::generate(256,
                                [](int i) { return 0.3 + std::sin(meastest::kTwoPi * i / 37.0); }),
             0.0, 1e-3);
        const Array processed = array(4000);
        ASSERT_EQ(processed.status, 0);
        measArray freshSamples;
        measLib fresh(&freshSamples);
        fresh.settings = lib.settings;
        load(freshSamples, fresh, processed.values, processed.firstX, processed.increment);
        for (const uint32_t id : c.scalars) {
            const Scalar expected = scalar(fresh, id);
            EXPECT_EQ(expected.status, 0) << "id " << id;
            const Scalar got = scalar(id);
            EXPECT_EQ(got.status, expected.status) << "id " << id;
            EXPECT_EQ(got.value, expected.value) << "id " << id;
        }
        for (const uint32_t id : c.arrays) {
            const Array expected = array(fresh, id);
            EXPECT_EQ(expected.status, 0) << "id " << id;
            const Array got = array(id);
            EXPECT_EQ(got.status, expected.status) << "id " << id;
            EXPECT_EQ(got.values, expected.values) << "id " << id;
            if (expected.status == 0) {
                EXPECT_EQ(got.firstX, expected.firstX) << "id " << id;
                EXPECT_EQ(got.increment, expected.increment) << "id " << id;
            }
        }
        lib.clearProcessingSteps();
        lib.settings = measSettings{};
    }
}

// A step's record is the same whatever buffer the step wrote into. A mid
// reference level as a step leaves in its buffer the histogram the level
// depends on (256 bins for 64 samples); the step's record is its first 64
// values, also where the buffer holds all 256 (the library kept, for 64
// samples, the buffer of a 256-sample record measured before).
TEST_F(ProcessingStepsTest, AStepRecordDoesNotDependOnTheBufferItWasGiven) {
    measArray freshSamples;
    measLib fresh(&freshSamples);
    for (measLib* l : {&lib, &fresh}) {
        ASSERT_EQ(l->addProcessingStep(4026), 0);
        ASSERT_EQ(l->addProcessingStep(1001), 0);
    }
    load(ramp(256));
    ASSERT_EQ(array(4000).status, 0);
    load(ramp(64));
    load(freshSamples, fresh, ramp(64));
    const Array expected = array(fresh, 4000);
    ASSERT_EQ(expected.status, 0);
    EXPECT_EQ(expected.values.size(), 64u);
    const Array got = array(4000);
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.values, expected.values);
    EXPECT_EQ(got.firstX, expected.firstX);
    EXPECT_EQ(got.increment, expected.increment);
}

// A step checks the settings its own computation reads and no others: one
// added while an unrelated setting was invalid measures with the stepped
// record; one added while its own setting was invalid still fails.
TEST_F(ProcessingStepsTest, AStepChecksOnlyTheSettingsItReads) {
    struct Case {
        const char* name;
        std::function<void(measSettings&)> spoil;
        uint32_t step;
        int32_t status;
        double max;  // VOLTAGE_MAX of ramp(64) after the step
    };
    const Case cases[] = {
        {"offset with levels out of order",
         [](measSettings& s) {
             s.lowRef = 60;
             s.arrayOffset = 1;
         },
         4025, 0, 64},
        {"gain with a histogram of 0 bins",
         [](measSettings& s) {
             s.lastAcqHistogramSize = 0;
             s.arrayGain = 2;
         },
         4026, 0, 126},
        {"gain with interpolation order 0",
         [](measSettings& s) {
             s.polynomialInterpolationOrder = 0;
             s.arrayGain = 2;
         },
         4026, 0, 126},
        {"histogram of 0 bins", [](measSettings& s) { s.lastAcqHistogramSize = 0; }, 4001, 39, 0},
        {"FIR of 0 taps", [](measSettings& s) { s.filterTaps = 0; }, 4021, 36, 0},
        {"Bessel of order 0", [](measSettings& s) { s.filterOrder = 0; }, 4022, 32, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil(lib.settings);
        ASSERT_EQ(lib.addProcessingStep(c.step), 0);
        lib.settings = measSettings{};
        load(ramp(64));
        const Scalar max = scalar(6);
        EXPECT_EQ(max.status, c.status);
        if (c.status == 0) {
            EXPECT_EQ(max.value, c.max);
        }
        lib.clearProcessingSteps();
    }
}

// A two-channel step refused for the step limit leaves the library without
// a two-channel step: its partner's two-channel measurements still run.
TEST_F(ProcessingStepsTest, ARefusedTwoChannelStepLeavesNoMark) {
    measArray otherSamples;
    measLib other(&otherSamples);
    lib.settings.partner = &other;
    other.settings.partner = &lib;
    for (int i = 0; i < 100; ++i) ASSERT_EQ(lib.addProcessingStep(4026), 0);
    EXPECT_EQ(lib.addProcessingStep(4012), 30);
    EXPECT_FALSE(lib.hasTwoChannelProcessing());
    load(meastest::sine(256, 1.0, 32));
    load(otherSamples, other, meastest::sine(256, 1.0, 32, 0.5));
    double delay = 0;
    EXPECT_EQ(other.computeScalar(1014, &delay), 0);
    EXPECT_EQ(other.addProcessingStep(4013), 0);
}

// Running statistics of infinite values: the minimum and maximum are the
// values seen, the value keeps status 0, and the mean and the deviation are
// those of the values that are not infinite.
TEST_F(ProcessingStepsTest, RunningStatisticsOfInfiniteValues) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::vector<double> values;  // one record of one sample each: VOLTAGE_MAX
        double min, max, mean, stdev;
    };
    const Case cases[] = {
        {"all +inf", {kInf, kInf, kInf}, kInf, kInf, 0, 0},
        {"all -inf", {-kInf, -kInf, -kInf}, -kInf, -kInf, 0, 0},
        {"+inf then finite", {kInf, 1, 3}, 1, kInf, 2, std::sqrt(2.0)},
        {"both infinities", {kInf, -kInf, 2}, -kInf, kInf, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A waveform not taken yet: the clear leaves nothing.
        lib.markNewWaveform();
        ASSERT_EQ(lib.clearStats(10000), 0);
        double value = 0, mean = 0, stdev = 0, min = 0, max = 0;
        int32_t count = 0;
        for (const double v : c.values) {
            load({v});
            ASSERT_EQ(lib.computeStatistics(6, &value, &mean, &stdev, &min, &max, &count), 0);
            EXPECT_EQ(value, v);
        }
        EXPECT_EQ(count, static_cast<int32_t>(c.values.size()));
        EXPECT_EQ(min, c.min);
        EXPECT_EQ(max, c.max);
        EXPECT_EQ(mean, c.mean);
        EXPECT_DOUBLE_EQ(stdev, c.stdev);
    }
}

}  // namespace

// A size question (capacity 0) on a record whose steps have not run answers
// what the computation then gives: the same length, or the same refusal
// naming the same step. A filter's frequencies are checked against the
// spacing of the record it receives: the acquired rate, or the spacing the
// step before produced (a spectrum's line spacing, the impulse's 1, an
// accumulating histogram's bin width).
TEST_F(ProcessingStepsTest, ASizeQuestionRefusesAFilterFrequencyAsTheComputation) {
    struct Case {
        const char* name;
        std::function<void(measSettings&)> set;
        std::vector<uint32_t> steps;
        uint32_t id;
        int32_t status;
        uint32_t failedStep;
    };
    const auto cutoff = [](double hz) {
        return [hz](measSettings& s) { s.filterCutoffFrequency = hz; };
    };
    const auto none = [](measSettings&) {};
    // Samples 1 ns apart: half the rate is 500 MHz.
    const Case cases[] = {
        {"Butterworth above half the rate", cutoff(6e8), {}, 4017, 33, 0},
        {"Chebyshev above half the rate", cutoff(6e8), {}, 4018, 33, 0},
        {"Bessel above half the rate", cutoff(6e8), {}, 4022, 33, 0},
        {"FIR above half the rate", cutoff(6e8), {}, 4021, 33, 0},
        {"Butterworth at half the rate", cutoff(5e8), {}, 4017, 33, 0},
        {"Butterworth below half the rate", cutoff(4.9e8), {}, 4017, 0, 0},
        {"Bessel at half the rate", cutoff(5e8), {}, 4022, 33, 0},
        {"Butterworth step above half the rate", cutoff(6e8), {4017}, 4000, 33, 1},
        {"Butterworth after a spectrum", none, {4003}, 4017, 33, 0},
        {"Chebyshev after a phase spectrum", none, {4002}, 4018, 33, 0},
        {"Bessel after a dB spectrum", none, {4019}, 4022, 33, 0},
        {"FIR after a spectrum", none, {4003}, 4021, 33, 0},
        {"FIR after a voltage histogram", none, {4004}, 4021, 33, 0},
        {"Butterworth step after a spectrum step", none, {4003, 4017}, 4000, 33, 2},
        {"Butterworth after an impulse", none, {4027}, 4017, 33, 0},
        {"Bessel step after an impulse", none, {4027, 4022}, 4000, 33, 2},
        {"Butterworth after an impulse at 0.4 Hz", cutoff(0.4), {4027}, 4017, 0, 0},
        {"FIR after a derivative", none, {4007}, 4021, 0, 0},
        {"Butterworth after an interpolation", none, {4011}, 4017, 0, 0},
        // 1 / (1024 ns) = 976562.5 Hz between the lines: a rate of 1.024e-6 per hertz.
        {"Butterworth after a spectrum at 0.4 uHz", cutoff(4e-7), {4003}, 4017, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(lib.settings);
        for (const uint32_t step : c.steps) ASSERT_EQ(lib.addProcessingStep(step), 0);
        load(meastest::sine(1000, 1.0, 50.0), 0.0, 1e-9);
        uint32_t size = 0;
        double firstX = 0.0;
        double increment = 0.0;
        EXPECT_EQ(lib.computeArray(c.id, 0, nullptr, &size, &firstX, &increment), c.status);
        EXPECT_EQ(lib.failedProcessingStep(), c.failedStep);
        const Array computed = array(c.id);
        EXPECT_EQ(computed.status, c.status);
        EXPECT_EQ(lib.failedProcessingStep(), c.failedStep);
        if (c.status == 0) {
            EXPECT_EQ(size, computed.values.size());
        }
        lib.clearProcessingSteps();
        lib.clearStats(10000);
        lib.settings = measSettings{};
    }
}
