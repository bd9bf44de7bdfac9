// Measurements of records at the ends of the range of doubles: a pulse train
// scaled by 2^±1000, 1e±300 and up to the largest double, and a record with
// samples of ±1.8e308 among ordinary ones, against the same formulas in
// long double (whose range holds every sum and square here) and against the
// plain record's results times the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "measurements/measLib.h"
#include "measurements/TimingMeasurements.h"
#include "measurements/measStats.h"

namespace {

using Long = long double;

constexpr uint32_t kN = 1000;
constexpr double kIncrement = 0x1p-20;
constexpr uint32_t kPeriod = 250;

// A pulse train of 4 periods between −0.75 and 0.75 with a dip of −0.875
// before each rising edge and an overshoot to 1.0 after it; every value a
// multiple of 2^-8, so that scaling by 2^±1000 leaves every sample normal.
std::vector<double> pulseTrain() {
    std::vector<double> x(kN);
    for (uint32_t i = 0; i < kN; ++i) {
        const uint32_t p = i % kPeriod;
        double v = -0.75;
        if (p == 98 || p == 99) v = -0.875;
        else if (p >= 100 && p < 108) v = -0.75 + (p - 99) * 0.1875;
        else if (p == 108) v = 1.0;
        else if (p == 109) v = 0.875;
        else if (p >= 110 && p < 225) v = 0.75;
        else if (p >= 225 && p < 233) v = 0.75 - (p - 224) * 0.1875;
        x[i] = v;
    }
    return x;
}

struct Scaling {
    const char* name;
    Long factor;
    int powerOfTwo;  // the exponent when factor is 2^powerOfTwo (0 otherwise)
};

const Scaling kScalings[] = {
    {"times 2^1000", std::ldexp(Long{1}, 1000), 1000},
    {"times 2^-1000", std::ldexp(Long{1}, -1000), -1000},
    {"times 1e300", 1e300L, 0},
    {"times 1e-300", 1e-300L, 0},
    {"peaks at the largest double", static_cast<Long>(DBL_MAX), 0},
};

std::vector<double> scaled(const std::vector<double>& x, Long factor) {
    std::vector<double> y(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) y[i] = static_cast<double>(x[i] * factor);
    return y;
}

// Every result of one record, with settings that scale with it.
struct Results {
    std::map<std::string, double> scalar;
    std::map<std::string, std::vector<double>> array;
};

class Rig {
  public:
    explicit Rig(Long factor) {
        lib.settings.hysteresis = static_cast<double>(0x1p-6L * factor);
        lib.settings.voltageHistogramLow = static_cast<double>(-factor);
        lib.settings.voltageHistogramHigh = static_cast<double>(factor);
        lib.settings.filterCutoffFrequency = 50000.0;
        lib.settings.polynomialInterpolationOrder = 3;
    }
    void load(const std::vector<double>& x) {
        samples.allocate(static_cast<uint32_t>(x.size()));
        std::copy(x.begin(), x.end(), samples.data);
        samples.count = static_cast<uint32_t>(x.size());
        samples.firstX = 0.0;
        samples.increment = kIncrement;
        lib.markNewWaveform();
    }
    double scalar(uint32_t id) {
        double v = 0.0;
        const int32_t status = lib.computeScalar(id, &v);
        EXPECT_EQ(status, 0) << "id " << id;
        return v;
    }
    std::vector<double> array(uint32_t id) {
        std::vector<double> out(8 * kN);
        uint32_t count = 0;
        double firstX = 0, increment = 0;
        EXPECT_EQ(lib.computeArray(id, static_cast<uint32_t>(out.size()), out.data(), &count, &firstX, &increment), 0)
            << "id " << id;
        out.resize(std::min<std::size_t>(count, out.size()));
        return out;
    }

    measArray samples;
    measLib lib{&samples};
};

const std::map<std::string, uint32_t> kScalarIds = {
    {"maximum", 6}, {"minimum", 7}, {"peak to peak", 5}, {"high state", 8}, {"low state", 9},
    {"top", 1007}, {"base", 1006}, {"average", 10}, {"RMS", 4}, {"cycle average", 17},
    {"cycle RMS", 16}, {"area", 1003}, {"cycle area", 1004}, {"integral", 1005}, {"DC estimate", 1013},
    {"AC estimate", 1012}, {"overshoot", 18}, {"preshoot", 19}, {"period", 3}, {"frequency", 2},
    {"rise time", 0}, {"fall time", 1}, {"FFT frequency", 1008}, {"FFT amplitude", 1009},
    {"histogram mean", 2000}, {"histogram standard deviation", 2001},
};
// Scalars that do not scale with the record: times, frequencies, percentages.
const std::map<std::string, bool> kUnitless = {
    {"overshoot", true}, {"preshoot", true}, {"period", true}, {"frequency", true},
    {"rise time", true}, {"fall time", true}, {"FFT frequency", true},
};
const std::map<std::string, uint32_t> kArrayIds = {
    {"amplitude spectrum", 4003}, {"derivative", 4007}, {"running integral", 4006},
    {"Butterworth low-pass", 4017}, {"interpolation", 4011}, {"last-acquisition histogram", 4001},
};

Results measureAll(const std::vector<double>& x, Long factor) {
    Results r;
    Rig rig(factor);
    rig.load(x);
    for (const auto& [name, id] : kScalarIds) r.scalar[name] = rig.scalar(id);
    for (int method = 0; method <= 2; ++method) {
        rig.lib.settings.percentageMethod = method;
        for (uint32_t id : {1000u, 1001u, 1002u})
            r.scalar["reference level " + std::to_string(id) + " by method " + std::to_string(method)] =
                rig.scalar(id);
    }
    rig.lib.settings.percentageMethod = 2;
    for (const auto& [name, id] : kArrayIds) r.array[name] = rig.array(id);
    r.array["dB spectrum"] = rig.array(4019);
    // The running average of the record and of its negation half a period on.
    rig.array(4016);
    std::vector<double> second(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) second[i] = -x[(i + kPeriod / 2) % x.size()];
    rig.load(second);
    r.array["running average"] = rig.array(4016);
    return r;
}

// actual against an expected value with an absolute tolerance; an expected
// value beyond the range of doubles (by more than the tolerance) must come
// out as ±inf, one within the tolerance of the largest double may.
void expectNear(double actual, Long expected, Long tolerance, const std::string& what) {
    if (std::isinf(actual)) {
        EXPECT_TRUE(std::fabs(expected) + tolerance >= static_cast<Long>(DBL_MAX) && (actual > 0) == (expected > 0))
            << what << ": inf where " << static_cast<double>(expected) << " is expected";
        return;
    }
    EXPECT_TRUE(std::isfinite(actual) && std::fabs(actual - expected) <= tolerance)
        << what << ": " << actual << " where " << expected << " ± " << tolerance << " is expected";
}

Long sumOfMagnitudes(const std::vector<double>& x) {
    Long s = 0;
    for (double v : x) s += std::fabs(static_cast<Long>(v));
    return s;
}

Long largestOf(const std::vector<double>& x) {
    Long m = 0;
    for (double v : x) m = std::max(m, std::fabs(static_cast<Long>(v)));
    return m;
}

// The sums of the level measurements in long double.
struct SumReference {
    Long average = 0, rms = 0, integral = 0, integralScale = 0, dc = 0, dcScale = 0, ac = 0;
};

Long hann(uint32_t j, uint32_t n) {
    const Long s = std::sin(j * 3.141592653589793238462643383279L / n);
    return s * s;
}

SumReference sums(const std::vector<double>& x) {
    SumReference r;
    const uint32_t n = static_cast<uint32_t>(x.size());
    Long s = 0, sq = 0;
    for (double v : x) {
        s += v;
        sq += static_cast<Long>(v) * v;
    }
    r.average = s / n;
    r.rms = std::sqrt(sq / n);
    Long simpson = 0, simpsonScale = 0;
    for (uint32_t i = 0; i + 2 < n; i += 2) {
        simpson += static_cast<Long>(x[i]) + 4 * static_cast<Long>(x[i + 1]) + x[i + 2];
        simpsonScale += std::fabs(static_cast<Long>(x[i])) + 4 * std::fabs(static_cast<Long>(x[i + 1])) +
                        std::fabs(static_cast<Long>(x[i + 2]));
    }
    r.integral = kIncrement / 3.0L * simpson;
    r.integralScale = kIncrement / 3.0L * simpsonScale;
    if (n % 2 == 0) {
        r.integral += kIncrement / 2.0L * (static_cast<Long>(x[n - 2]) + x[n - 1]);
        r.integralScale += kIncrement / 2.0L * (std::fabs(static_cast<Long>(x[n - 2])) + std::fabs(x[n - 1]));
    }
    Long dc = 0, dcScale = 0;
    for (uint32_t j = 1; 2 * j < n; ++j) {
        dc += hann(j, n) * (static_cast<Long>(x[j]) + x[n - j]);
        dcScale += hann(j, n) * (std::fabs(static_cast<Long>(x[j])) + std::fabs(x[n - j]));
    }
    dc += x[n / 2];
    dcScale += std::fabs(x[n / 2]);
    r.dc = 2.0L / n * dc;
    r.dcScale = 2.0L / n * dcScale;
    Long ac = 0;
    for (uint32_t j = 1; 2 * j < n; ++j) {
        const Long w = hann(j, n);
        ac += w * w * ((x[j] - r.dc) * (x[j] - r.dc) + (x[n - j] - r.dc) * (x[n - j] - r.dc));
    }
    ac += (x[n / 2] - r.dc) * (x[n / 2] - r.dc);
    r.ac = std::sqrt(ac / n / 0.375L);
    return r;
}

// RMS amplitudes of lines 0 .. N/2 − 1 of the record padded to N.
std::vector<Long> spectrum(const std::vector<double>& x) {
    uint32_t length = 1;
    while (length < x.size()) length *= 2;
    std::vector<Long> a(length / 2);
    const Long pi = 3.141592653589793238462643383279L;
    for (uint32_t k = 0; k < length / 2; ++k) {
        std::complex<Long> sum = 0;
        for (std::size_t t = 0; t < x.size(); ++t)
            sum += static_cast<Long>(x[t]) * std::polar(Long{1}, -2 * pi * k * t / length);
        a[k] = (k == 0 ? Long{1} : std::sqrt(Long{2})) * std::abs(sum) / x.size();
    }
    return a;
}

// The measurements whose reference is a long-double formula over the record
// itself, for any record.
void expectSums(const std::vector<double>& x, const Results& r, const std::string& record) {
    const SumReference ref = sums(x);
    const Long tol = 1e-13L;
    const Long meanMagnitude = sumOfMagnitudes(x) / x.size();
    expectNear(r.scalar.at("average"), ref.average, tol * meanMagnitude, record + " average");
    expectNear(r.scalar.at("RMS"), ref.rms, tol * ref.rms, record + " RMS");
    expectNear(r.scalar.at("area"), ref.average * kN * kIncrement, tol * meanMagnitude * kN * kIncrement,
               record + " area");
    expectNear(r.scalar.at("integral"), ref.integral, tol * ref.integralScale, record + " integral");
    expectNear(r.scalar.at("DC estimate"), ref.dc, tol * ref.dcScale, record + " DC estimate");
    expectNear(r.scalar.at("AC estimate"), ref.ac, 1e-12L * (ref.ac + ref.dcScale), record + " AC estimate");

    const std::vector<Long> lines = spectrum(x);
    Long strongest = 0;
    std::size_t strongestLine = 1;
    for (std::size_t k = 1; k < lines.size(); ++k)
        if (lines[k] > strongest) strongest = lines[k], strongestLine = k;
    const std::vector<double>& a = r.array.at("amplitude spectrum");
    ASSERT_EQ(a.size(), lines.size()) << record;
    for (std::size_t k = 0; k < lines.size(); ++k)
        expectNear(a[k], lines[k], 1e-12L * std::max(strongest, lines[0]), record + " line " + std::to_string(k));
    expectNear(r.scalar.at("FFT amplitude"), strongest, 1e-12L * strongest, record + " FFT amplitude");
    expectNear(r.scalar.at("FFT frequency"), strongestLine / (1024.0L * kIncrement), 0, record + " FFT frequency");
    const std::vector<double>& db = r.array.at("dB spectrum");
    ASSERT_EQ(db.size(), lines.size()) << record;
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] > 1e-6L * strongest)
            expectNear(db[k], 20 * std::log10(lines[k] / strongest), 1e-6L, record + " dB line " + std::to_string(k));

    const std::vector<double>& d = r.array.at("derivative");
    ASSERT_EQ(d.size(), x.size() - 2) << record;
    for (std::size_t i = 0; i < d.size(); ++i)
        expectNear(d[i], (static_cast<Long>(x[i + 2]) - x[i]) / (2 * kIncrement),
                   tol * (std::fabs(static_cast<Long>(x[i + 2])) + std::fabs(x[i])) / kIncrement,
                   record + " derivative " + std::to_string(i));
    const std::vector<double>& y = r.array.at("running integral");
    ASSERT_EQ(y.size(), x.size() - 2) << record;
    Long sum = 0, scale = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
        sum += (static_cast<Long>(x[i]) + 4 * static_cast<Long>(x[i + 1]) + x[i + 2]) * kIncrement / 6;
        scale += (std::fabs(static_cast<Long>(x[i])) + 4 * std::fabs(static_cast<Long>(x[i + 1])) + std::fabs(x[i + 2])) *
                 kIncrement / 6;
        expectNear(y[i], sum, 1e-12L * scale, record + " running integral " + std::to_string(i));
    }
}

TEST(ExtremeRecords, SumsAndSpectraAgainstLongDouble) {
    const std::vector<double> plain = pulseTrain();
    expectSums(plain, measureAll(plain, 1), "plain");
    for (const Scaling& s : kScalings) {
        const std::vector<double> x = scaled(plain, s.factor);
        expectSums(x, measureAll(x, s.factor), s.name);
    }
    // Samples of ±1.8e308 among the ordinary ones (as a division by a zero
    // leaves them): their sums are still finite.
    std::vector<double> spikes = plain;
    spikes[10] = DBL_MAX;
    spikes[500] = -DBL_MAX;
    spikes[777] = DBL_MAX;
    spikes[778] = DBL_MAX;
    expectSums(spikes, measureAll(spikes, 1), "spikes");
}

// Each scaled record against the plain one: exactly the plain results times
// 2^±1000 (times 1 for times, frequencies and percentages); within rounding
// of the plain results times the scale for the other factors.
TEST(ExtremeRecords, ScaledRecordsGiveThePlainResultsScaled) {
    const std::vector<double> plain = pulseTrain();
    const Results p = measureAll(plain, 1);
    for (const Scaling& s : kScalings) {
        const Results r = measureAll(scaled(plain, s.factor), s.factor);
        for (const auto& [name, v] : p.scalar) {
            const bool unitless = kUnitless.count(name) != 0;
            const std::string what = std::string(s.name) + " " + name;
            if (s.powerOfTwo != 0) {
                EXPECT_EQ(r.scalar.at(name), unitless ? v : std::ldexp(v, s.powerOfTwo)) << what;
                continue;
            }
            const Long expected = unitless ? static_cast<Long>(v) : v * s.factor;
            // The histogram's statistics move by up to a bin where samples lie on bin edges.
            const bool binned = name.rfind("histogram", 0) == 0;
            const Long tolerance = binned ? s.factor * 2 / 256 : unitless ? 1e-12L * std::fabs(v) : 1e-12L * s.factor;
            expectNear(r.scalar.at(name), expected, tolerance, what);
        }
        // The running average takes the record and its shifted negation,
        // whose differences near the largest double leave the range.
        for (const auto& [name, v] : p.array) {
            const std::vector<double>& a = r.array.at(name);
            const std::string what = std::string(s.name) + " " + name;
            ASSERT_EQ(a.size(), v.size()) << what;
            const bool unitless = name == "dB spectrum" || name == "last-acquisition histogram";
            const Long tolerance = 1e-12L * s.factor * largestOf(v);
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (s.powerOfTwo != 0) {
                    ASSERT_EQ(a[i], unitless ? v[i] : std::ldexp(v[i], s.powerOfTwo)) << what << " " << i;
                } else if (name == "last-acquisition histogram") {
                    ASSERT_EQ(a[i], v[i]) << what << " " << i;
                } else if (name == "dB spectrum") {
                    if (v[i] > -120) {
                        ASSERT_NEAR(a[i], v[i], 1e-6) << what << " " << i;
                    }
                } else {
                    expectNear(a[i], v[i] * s.factor, tolerance, what + " " + std::to_string(i));
                }
            }
        }
    }
}

// The running statistics of values at the ends of the range.
TEST(ExtremeRecords, RunningStatisticsOfExtremeValues) {
    for (const Scaling& s : kScalings) {
        const Long f = s.factor / 4;  // values 1, 2, 3 times f
        measStats stats;
        for (int k = 1; k <= 3; ++k) {
            const double v = static_cast<double>(k * f);
            stats.add(&v);
        }
        double mean = 0, stdev = 0, min = 0, max = 0;
        int32_t count = 0;
        stats.results(&mean, &stdev, &min, &max, &count);
        expectNear(mean, 2 * f, 1e-15L * f, std::string(s.name) + " mean");
        expectNear(stdev, f, 1e-15L * f, std::string(s.name) + " standard deviation");
        EXPECT_EQ(count, 3);
    }
}

// Pairs of samples on both sides of a level near 1e-300 cross it, and pairs
// on one side do not, though the product of their distances to the level
// vanishes; a crossing between ±1.8e308 lies between them.
TEST(ExtremeRecords, CrossingsNearTheEndsOfTheRange) {
    measPeriod period;
    measCrossing c[4];
    uint32_t found = 0;
    const std::vector<double> tiny = {-3e-300, -1e-300, 1e-300, 3e-300, 1e-300, -1e-300, -3e-300, -1e-300, 1e-300};
    period.findCrossings(tiny.data(), static_cast<uint32_t>(tiny.size()), c, 4, &found, 1.0, 0.0, 5e-301);
    ASSERT_EQ(found, 3u);
    EXPECT_DOUBLE_EQ(c[0].time, 1.5);
    EXPECT_DOUBLE_EQ(c[1].time, 4.5);
    EXPECT_DOUBLE_EQ(c[2].time, 7.5);
    const std::vector<double> huge = {-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX};
    period.findCrossings(huge.data(), 4, c, 4, &found, 1.0, 0.0, 1.0);
    ASSERT_EQ(found, 1u);
    EXPECT_DOUBLE_EQ(c[0].time, 1.5);
}

// One sample of the largest double at the end of a sine costs no other value
// a bit: the IIR filters are causal and the interpolation local, so every
// value before the sample (or whose window ends before it) is the one of the
// same record with that sample 0 (a sine of 1e-300 among them, whose values
// are those of its samples brought near 1).
TEST(ExtremeRecords, AnExtremeLastSampleLeavesTheValuesBeforeItAlone) {
    constexpr uint32_t kLength = 4096;
    const std::map<std::string, uint32_t> steps = {
        {"Butterworth", 4017}, {"Chebyshev", 4018}, {"Bessel", 4022}, {"interpolation", 4011}};
    for (const double amplitude : {1.0, 1e-6, 1e-12, 1e-300}) {
        std::vector<double> x(kLength);
        for (uint32_t i = 0; i < kLength; ++i) x[i] = amplitude * std::sin(6.283185307179586 * i / 64.0);
        x[kLength - 1] = 0.0;
        std::vector<double> extreme = x;
        extreme[kLength - 1] = DBL_MAX;
        for (const auto& [name, id] : steps) {
            std::ostringstream text;
            text << name << " at amplitude " << amplitude;
            const std::string what = text.str();
            Rig plain(1), rig(1);
            for (Rig* r : {&plain, &rig}) r->lib.settings.interpolationSamplingFactor = 1.5;
            plain.load(x);
            rig.load(extreme);
            const std::vector<double> expected = plain.array(id);
            const std::vector<double> actual = rig.array(id);
            ASSERT_EQ(actual.size(), expected.size()) << what;
            ASSERT_GT(expected.size(), 1u) << what;
            // Filter values end at the last sample; an interpolated value's
            // window reaches at most its order + 1 samples past it.
            const std::size_t reached =
                id == 4011 ? expected.size() * (kLength - 8) / kLength : expected.size() - 1;
            for (std::size_t i = 0; i < reached; ++i) ASSERT_EQ(actual[i], expected[i]) << what << " value " << i;
        }
    }
}

// One extreme sample in the middle of a sine: the running integral's
// values whose terms do not reach it are those of the same record with that
// sample 0, bit for bit, whatever the sine's amplitude, and each later value
// lies within the header's bound of the exact running sum.
TEST(ExtremeRecords, TheRunningIntegralBeforeAnExtremeSampleIsThePlainOne) {
    constexpr uint32_t kLength = 4096;
    constexpr uint32_t kAt = 2048;
    for (const double amplitude : {1.0, 1e-6, 1e-12})
        for (const double extreme : {DBL_MAX, -1e308}) {
            std::ostringstream text;
            text << "amplitude " << amplitude << " beside " << extreme;
            SCOPED_TRACE(text.str());
            std::vector<double> x(kLength);
            for (uint32_t i = 0; i < kLength; ++i)
                x[i] = amplitude * std::sin(6.283185307179586 * i / 64.0);
            x[kAt] = 0.0;
            Rig plain(1), rig(1);
            plain.load(x);
            x[kAt] = extreme;
            rig.load(x);
            const std::vector<double> expected = plain.array(4006);
            const std::vector<double> actual = rig.array(4006);
            ASSERT_EQ(actual.size(), kLength - 2);
            // Value k sums the samples up to k + 2.
            for (uint32_t k = 0; k + 2 < kAt; ++k)
                ASSERT_EQ(actual[k], expected[k]) << "value " << k;
            Long sum = 0, magnitudes = 0;
            for (uint32_t k = 0; k < actual.size(); ++k) {
                const Long term =
                    (static_cast<Long>(x[k]) + 4 * static_cast<Long>(x[k + 1]) + x[k + 2]) *
                    kIncrement / 6;
                sum += term;
                magnitudes += std::fabs(term);
                if (k + 2 < kAt) continue;
                expectNear(actual[k], sum, (k + 6) * std::ldexp(magnitudes, -53),
                           "value " + std::to_string(k));
                if (HasFailure()) return;
            }
        }
}

// Long records through a recursive filter with every value kept (no transient dropped).
struct LongFilterRow {
    const char* name;
    uint32_t id;
    int32_t type;  // 0 low-pass, 1 high-pass, 2 band-pass
    double amplitude;
    uint32_t burst;  // extreme samples in a row
};

class LongRecordFilter {
  public:
    LongRecordFilter(const LongFilterRow& row) {
        lib.settings.filterType = row.type;
        lib.settings.filterOrder = 4;
        lib.settings.filterTransientPercent = 0.0;
        lib.settings.filterCutoffFrequency = 5e6;
        lib.settings.filterCenterFrequency = 20e6;
        lib.settings.filterWidth = 10e6;
    }
    std::vector<double> run(uint32_t id, const std::vector<double>& x) {
        samples.allocate(static_cast<uint32_t>(x.size()));
        std::copy(x.begin(), x.end(), samples.data);
        samples.count = static_cast<uint32_t>(x.size());
        samples.firstX = 0.0;
        samples.increment = 1e-9;
        lib.markNewWaveform();
        std::vector<double> out(x.size());
        uint32_t count = 0;
        double firstX = 0, increment = 0;
        EXPECT_EQ(lib.computeArray(id, static_cast<uint32_t>(out.size()), out.data(), &count,
                                   &firstX, &increment),
                  0);
        EXPECT_EQ(count, x.size());
        return out;
    }

  private:
    measArray samples;
    measLib lib{&samples};
};

// Extreme samples in a long sine through each recursive filter, enough of
// them that the plain filter overflows (one beside a high-pass, a burst
// before a low-pass, whose step response overshoots): every value is the
// one of the same record with those samples 0 plus the filter's response
// to them (found from a burst of 2^1000, whose response stays normal for as
// long as it matters), to the precision of the larger; and where that part
// lies far below the last bit of the ordinary value (within 1.5 · 10^5
// samples for every row here, the slowest Chebyshev's), the value is the
// ordinary one, bit for bit, whatever the sine's amplitude.
TEST(ExtremeRecords, ValuesThatAnOverflowNoLongerReachesAreTheOrdinaryRecords) {
    constexpr uint32_t kLength = 160000;
    constexpr uint32_t kAt = 1000;
    constexpr uint32_t kFaded = kAt + 150000;
    const Long burstScale = std::ldexp(Long{1}, 1000);
    const LongFilterRow rows[] = {
        {"Butterworth high-pass", 4017, 1, 1e-12, 1},  {"Butterworth high-pass", 4017, 1, 1e-6, 1},
        {"Butterworth low-pass", 4017, 0, 1e-12, 300}, {"Chebyshev high-pass", 4018, 1, 1e-12, 1},
        {"Chebyshev low-pass", 4018, 0, 1e-6, 300},    {"Bessel high-pass", 4022, 1, 1e-12, 1},
        {"Bessel low-pass", 4022, 0, 1e-12, 300},
    };
    for (const LongFilterRow& row : rows)
        for (const double extreme : {DBL_MAX, -0x1.8p1023}) {
            std::ostringstream text;
            text << row.name << " at amplitude " << row.amplitude << " beside " << row.burst
                 << " of " << extreme;
            SCOPED_TRACE(text.str());
            std::vector<double> x(kLength);
            for (uint32_t i = 0; i < kLength; ++i)
                x[i] = row.amplitude * std::sin(6.283185307179586 * i / 97.0);
            std::fill_n(x.begin() + kAt, row.burst, 0.0);
            LongRecordFilter filter(row);
            const std::vector<double> ordinary = filter.run(row.id, x);
            std::vector<double> burst(kLength, 0.0);
            std::fill_n(burst.begin(), row.burst, static_cast<double>(burstScale));
            const std::vector<double> response = filter.run(row.id, burst);
            std::fill_n(x.begin() + kAt, row.burst, extreme);
            const std::vector<double> actual = filter.run(row.id, x);
            for (uint32_t i = 0; i < kAt; ++i) ASSERT_EQ(actual[i], ordinary[i]) << "value " << i;
            const auto part = [&](uint32_t k) {
                return static_cast<Long>(extreme) * response[k] / burstScale;
            };
            for (uint32_t i = kAt; i < kLength; ++i) {
                const uint32_t k = i - kAt;
                const Long ordinaryValue = ordinary[i];
                if (std::fabs(part(k)) <= std::ldexp(std::fabs(ordinaryValue), -60)) {
                    ASSERT_EQ(actual[i], ordinary[i]) << "value " << i;
                    continue;
                }
                ASSERT_LT(i, kFaded) << "the response has not faded";
                // Relative to the response's envelope: an oscillating one passes through 0.
                Long envelope = 0;
                for (uint32_t j = k > 32 ? k - 32 : 0; j <= k; ++j)
                    envelope = std::max(envelope, std::fabs(part(j)));
                const Long tolerance =
                    1e-6L * envelope + 4 * std::fabs(ordinaryValue) * DBL_EPSILON;
                expectNear(actual[i], ordinaryValue + part(k), tolerance,
                           "value " + std::to_string(i));
                if (HasFailure()) return;
            }
        }
}

}  // namespace
