/*
 * Unit tests for the building blocks of the measurement code: sample buffers, running statistics,
 * two id-to-object tables, the settings, the input checks, status mapping and the peak search over
 * a record. The tests share no state, since each one builds its own objects, so they can run in
 * any order. Most drive an object through a short sequence of calls and check the return code or
 * contents after each step, so the order of calls within a test matters. The statistics test
 * instead feeds the same series to the class and to a plain reference calculation and compares the
 * results bit for bit. The input checks and status codes are tested from tables of cases, where a
 * new case is one more row.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "measurements/GenericMeasurements.h"
#include "measurements/KernelStatus.h"
#include "measurements/MeasStatus.h"
#include "measurements/MeasurementFactory.h"
#include "measurements/RecordScale.h"
#include "measurements/measArray.h"
#include "measurements/measDependencyMap.h"
#include "measurements/measRegistry.h"
#include "measurements/measSettings.h"
#include "measurements/measStats.h"
#include "measurements/measValidation.h"

TEST(MeasArray, AllocateKeepRule) {
    measArray a;
    EXPECT_EQ(a.allocate(0), 0);
    EXPECT_EQ(a.data, nullptr);
    ASSERT_EQ(a.allocate(150000), 0);
    double* buffer = a.data;
    EXPECT_EQ(a.capacity, 150000u);
    // Allocating only provides room. The number of valid samples stays 0 until the caller sets it,
    // as the later tests do by hand.
    EXPECT_EQ(a.count, 0u);
    ASSERT_EQ(a.allocate(140000), 0);
    EXPECT_EQ(a.data, buffer);
    // Exactly a tenth of the capacity (15000 of 150000) still keeps the large buffer.
    ASSERT_EQ(a.allocate(15000), 0);
    EXPECT_EQ(a.data, buffer);
    // Now the capacity is more than ten times the request (14000 x 10 = 140000, below 150000), so
    // the buffer is replaced by one of the requested size.
    ASSERT_EQ(a.allocate(14000), 0);
    EXPECT_EQ(a.capacity, 14000u);

    measArray b;
    ASSERT_EQ(b.allocate(90000), 0);
    buffer = b.data;
    // The request is a ninetieth of the capacity, yet the buffer stays: the tenfold rule does not
    // apply to a buffer of this smaller size.
    ASSERT_EQ(b.allocate(1000), 0);
    EXPECT_EQ(b.data, buffer);
    EXPECT_EQ(b.capacity, 90000u);
    ASSERT_EQ(b.allocate(90001), 0);  // too small: replaced
    EXPECT_EQ(b.capacity, 90001u);
    ASSERT_EQ(b.allocate(0), 0);  // more than 100000 / 10 x: freed, nothing new
    EXPECT_EQ(b.capacity, 90001u);
    b.release();
    EXPECT_EQ(b.data, nullptr);
    EXPECT_EQ(b.capacity, 0u);
}

TEST(MeasArray, TimingAndHeaders) {
    measArray a;
    measArray b;
    a.allocate(4);
    a.count = 4;
    a.increment = 0.5;
    a.firstX = -1;
    EXPECT_FALSE(a.sameTiming(b));
    // The header copy takes the data pointer along with the timing, so both arrays refer to one
    // buffer afterwards.
    b.assignHeader(a);
    EXPECT_TRUE(a.sameTiming(b));
    EXPECT_EQ(b.data, a.data);
    EXPECT_EQ(b.elementAt(2), a.data + 2);
    b.data = nullptr;  // a keeps the buffer
}

TEST(MeasStats, MeanDeviationExtremes) {
    measStats s;
    double mean = 9, stdev = 9, min = 9, max = 9;
    int32_t count = 9;
    s.results(&mean, &stdev, &min, &max, &count);
    EXPECT_EQ(mean, 0);
    EXPECT_EQ(count, 0);
    // With no values added, the extremes are sentinels at the wrong ends of the range, so that
    // minimum > maximum marks an empty result.
    EXPECT_EQ(min, std::numeric_limits<double>::max());
    EXPECT_EQ(max, -std::numeric_limits<double>::max());
    const double one = 5;
    s.add(&one);
    s.results(&mean, &stdev, &min, &max, &count);
    // One value has no spread; the n - 1 divisor would be 0 here, so the deviation is defined as
    // 0.
    EXPECT_EQ(stdev, 0);
    EXPECT_EQ(mean, 5);
    s.reset();
    for (double v : {1.0, 2.0, 3.0}) s.add(&v);
    s.results(&mean, &stdev, &min, &max, &count);
    EXPECT_DOUBLE_EQ(mean, 2);
    // This is the sample deviation, divided by n - 1: the squared distances from 2 are 1, 0 and 1,
    // and 2 / (3 - 1) = 1. Dividing by n would give about 0.816.
    EXPECT_DOUBLE_EQ(stdev, 1);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 3);
    EXPECT_EQ(count, 3);
}

// The statistics scale each value by a product with a power of two where
// that power is a double, and find a larger magnitude by one comparison: the
// same sums, bit for bit, as scaling every value by ldexp and taking every
// value's exponent, on series at both ends of the range and across it; the
// minimum and maximum are those of the values that are not a NaN.
TEST(MeasStats, ScalingByAProductGivesTheSumsOfLdexp) {
    // The sums as ldexp and ilogb give them for every value.
    struct Direct {
        // Both sums are held scaled: the true sum is sum x 2^exponent and the true sum of squares
        // is squares x 2^(2 x exponent). For 1, 2, 3, -0.25 the exponent ends at 1, sum at 2.875
        // and squares at 3.515625, so the mean is 2.875 / 4 x 2 = 1.4375.
        int exponent = 0;
        bool scaled = false;
        double sum = 0.0;
        double squares = 0.0;
        double min = std::numeric_limits<double>::max();
        double max = -std::numeric_limits<double>::max();
        // Lets the first value replace the sentinels outright. Without it a series of only
        // +infinity would keep the largest finite double as its minimum.
        bool seen = false;
        void add(double x) {
            if (!std::isnan(x)) {
                // The stored value comes first because std::min and std::max return their first
                // argument on a tie. With 0.0 followed by -0.0 the positive zero stays, which the
                // bitwise comparison would notice.
                min = seen ? std::min(min, x) : x;
                max = seen ? std::max(max, x) : x;
                seen = true;
            }
            // Infinities count for the extremes above but must not reach the sums, which they
            // would turn into infinity or NaN. A NaN does go on and makes the sums NaN.
            if (std::isinf(x)) return;
            if (std::isfinite(x) && x != 0.0) {
                const int e = std::ilogb(x);
                // The first nonzero value sets the exponent even when it is negative. Otherwise a
                // series of tiny values would stay at exponent 0 and its squares would underflow
                // to zero.
                if (!scaled || e > exponent) {
                    // Brings the sums gathered so far to the new, larger exponent. Squares carry
                    // the scale twice, so they shift by double the amount: going from 1.0 to 2.0,
                    // sum 1 becomes 0.5 and squares 1 becomes 0.25.
                    sum = std::ldexp(sum, exponent - e);
                    squares = std::ldexp(squares, 2 * (exponent - e));
                    exponent = e;
                    scaled = true;
                }
            }
            // The exponent is the largest seen so far, so a finite value scales to a magnitude
            // below 2 and its square cannot overflow, even for the largest double.
            const double v = std::ldexp(x, -exponent);
            sum += v;
            squares += v * v;
        }
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double big = std::numeric_limits<double>::max();
    const double least = std::numeric_limits<double>::min();
    // The fourth row straddles the point where the scaling power stops being a double: exponent
    // -1023 needs 2^1023, which is finite, while -1024 needs 2^1024, which is not. Other rows mix
    // both ends of the range, so the exponent jumps far between values.
    const std::vector<std::vector<double>> series = {
        {1.0, 2.0, 3.0, -0.25},
        {tiny, 3 * tiny, -tiny, 0.0, 5e-320},
        {5e-320, least, 1e-300, tiny},
        {0x1p-1023, 0x1p-1024, 0x1.8p-1023, 0x1p-1022},
        {big, -big, big / 3, 1.0, tiny},
        {1e300, 1e-300, 0x1p1023, 0x1.fffffffffffffp1022},
        {0.0, -0.0, 0.0},
        {1.0, inf, -inf, 2.0, nan, 3.0},
        {nan, 1e-310, 7.0},
        {0.1, 0.2, 0.3, 1e10, 1e-10, 12345.678, -9.75e150, 3e-200, 1.5},
        {nan},
        {inf},
        {-inf, nan},
        {nan, -2.0, inf, nan},
    };
    for (std::size_t k = 0; k < series.size(); ++k) {
        measStats stats;
        Direct direct;
        for (const double value : series[k]) {
            stats.add(&value);
            direct.add(value);
        }
        double mean = 0, stdev = 0, min = 0, max = 0;
        int32_t count = 0;
        stats.results(&mean, &stdev, &min, &max, &count);
        std::uint32_t summed = 0;
        // The divisor leaves out infinities, as the sums do, but includes NaN values.
        for (const double value : series[k]) summed += std::isinf(value) ? 0 : 1;
        const double m = summed == 0 ? 0.0 : direct.sum / summed;
        // Sum of squared deviations in scaled units, as squares - sum x mean. For 1, 2, 3, -0.25
        // this is 3.515625 - 2.875 x 0.71875 = 1.44921875, giving sqrt(1.44921875 / 3) x 2, about
        // 1.390.
        const double v = direct.squares - direct.sum * m;
        // Rounding can leave v slightly negative, which must not reach the square root. The check
        // on summed guards the unsigned summed - 1 against 0 and wraparound. A NaN v fails the
        // first test and so gives a NaN deviation once two values were summed.
        const double expectedStdev =
            v <= 0 || summed < 2 ? 0.0 : std::ldexp(std::sqrt(v / (summed - 1)), direct.exponent);
        // Comparing bit patterns lets equal NaNs match and tells 0.0 from -0.0, neither of which
        // == does.
        const auto bits = [](double d) { return std::bit_cast<std::uint64_t>(d); };
        EXPECT_EQ(bits(mean), bits(std::ldexp(m, direct.exponent))) << "series " << k;
        EXPECT_EQ(bits(stdev), bits(expectedStdev)) << "series " << k;
        EXPECT_EQ(bits(min), bits(direct.min)) << "series " << k;
        EXPECT_EQ(bits(max), bits(direct.max)) << "series " << k;
        // The reported count covers every value added, infinities and NaN included, unlike the
        // divisor used for the mean.
        EXPECT_EQ(count, static_cast<int32_t>(series[k].size())) << "series " << k;
    }
}

TEST(MeasRegistry, ProbingInsertAndLookup) {
    measExploiter fallback, a, b, c, d;
    measRegistry r;
    r.reset(0, &fallback);
    // A table without slots refuses the insert with 3, a different code from the 2 of a full
    // table.
    EXPECT_EQ(r.insert(1, &a), 3);
    r.reset(3, &fallback);
    // Keys 2, 5 and 8 all start at slot 0 ((key + 1) mod 3).
    EXPECT_EQ(r.insert(2, &a), 0);
    // Slot 0 is taken, so this key moves on to slot 1, and key 8 after it to slot 2.
    EXPECT_EQ(r.insert(5, &b), 0);
    EXPECT_EQ(r.insert(8, &c), 0);
    // Key 11 starts at slot 0 as well and finds all three slots taken.
    EXPECT_EQ(r.insert(11, &d), 2);
    EXPECT_EQ(r.atSlot(0), &a);
    EXPECT_EQ(r.atSlot(1), &b);
    EXPECT_EQ(r.atSlot(2), &c);
    // A slot index past the end yields the fallback object.
    EXPECT_EQ(r.atSlot(3), &fallback);
    EXPECT_EQ(r.lookup(2), &a);
    EXPECT_EQ(r.lookup(5), &b);
    EXPECT_EQ(r.lookup(8), &c);
    // With no empty slot to stop at, the search for an absent key must end after one pass through
    // the table.
    EXPECT_EQ(r.lookup(11), &fallback);
}

TEST(MeasRegistry, TheLibraryTableIsFullAfterTheNinetyTwoIds) {
    measExploiter fallback;
    // Sized once and not grown afterwards, so the addresses handed to the registry stay valid.
    std::vector<measExploiter> objects(measFactory::kObjectCount);
    measRegistry r;
    r.reset(measFactory::kObjectCount, &fallback);
    for (uint32_t i = 0; i < measFactory::kObjectCount; ++i)
        ASSERT_EQ(r.insert(measFactory::idAt(i), &objects[i]), 0);
    EXPECT_EQ(r.insert(4028, &fallback), 2);
    for (uint32_t i = 0; i < measFactory::kObjectCount; ++i)
        EXPECT_EQ(r.lookup(measFactory::idAt(i)), &objects[i]);
}

TEST(MeasDependencyMap, NewestFirstWithinItsRoomAndDefault) {
    measExploiter fallback, a, b, c;
    measDependencyMap m;
    EXPECT_EQ(m.insert(1, &a), 1);  // no room yet
    // Before the first reset there is no default object either, so the lookup gives null.
    EXPECT_EQ(m.lookup(1), nullptr);
    m.reset(3, &fallback);
    EXPECT_EQ(m.insert(1, &a), 0);
    EXPECT_EQ(m.insert(5, &b), 0);
    EXPECT_EQ(m.lookup(1), &a);
    EXPECT_EQ(m.lookup(5), &b);
    // A repeated key adds a new entry that hides the older one instead of overwriting it, so it
    // uses up the third and last place.
    EXPECT_EQ(m.insert(1, &c), 0);
    EXPECT_EQ(m.lookup(1), &c);
    EXPECT_EQ(m.lookup(9), &fallback);
    EXPECT_EQ(m.lookup(-3), &fallback);
    // Beyond its room an entry is refused and the others stay.
    EXPECT_EQ(m.insert(7, &a), 1);
    EXPECT_EQ(m.lookup(7), &fallback);
    EXPECT_EQ(m.lookup(1), &c);
    EXPECT_EQ(m.lookup(5), &b);
    // A reset drops every entry.
    m.reset(0, &b);
    EXPECT_EQ(m.lookup(1), &b);
    EXPECT_EQ(m.insert(1, &a), 1);
}

TEST(MeasSettings, FieldTableAndEquality) {
    std::set<std::string> names;
    // A set drops duplicates, so a name used twice in the table would lower the count.
    for (const measSettingsField& f : kMeasSettingsFields) names.insert(f.name);
    EXPECT_EQ(names.size(), 30u);
    const measSettings defaults;
    EXPECT_EQ(defaults.statisticsMode, 1);
    EXPECT_EQ(kMeasSettingsFields[8].attributeId, 0);  // statisticsMode has no attribute
    EXPECT_EQ(std::string(kMeasSettingsFields[29].name), "arrayGain");
    EXPECT_EQ(kMeasSettingsFields[29].attributeId, 1150043);

    // Every field takes part in the comparison.
    for (const measSettingsField& f : kMeasSettingsFields) {
        measSettings changed;
        // Each table entry holds a pointer to a member in a variant. The visitor changes just that
        // field in a fresh copy, so a field left out of the comparison fails under its own name.
        std::visit(
            [&](auto member) {
                using T = std::remove_reference_t<decltype(changed.*member)>;
                if constexpr (std::is_pointer_v<T>) {
                    // The address serves only as a non-null value that differs from the default;
                    // it is not dereferenced.
                    changed.*member = reinterpret_cast<T>(&changed);
                } else {
                    changed.*member = static_cast<T>(changed.*member + 1);
                }
            },
            f.member);
        EXPECT_NE(changed, defaults) << f.name;
    }
    // Two NaNs in the same field count as equal here, unlike with ==, so settings holding a NaN
    // still match an identical copy.
    measSettings nanA, nanB;
    nanA.filterRipple = nanB.filterRipple = std::nan("");
    EXPECT_EQ(nanA, nanB);
    EXPECT_NE(nanA, defaults);
}

TEST(MeasValidation, FirstFailingRuleWins) {
    measArray samples;
    samples.allocate(4);
    samples.count = 4;
    samples.increment = 1e-3;
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, so they convert to this plain function
        // pointer.
        void (*change)(measSettings&, measArray&);
        int32_t expected;
    };
    const Case cases[] = {
        {"defaults 10/50/90", [](measSettings&, measArray&) {}, 0},
        {"volts -3/-1/2",
         [](measSettings& s, measArray&) {
             s.refLevelUnits = 0;
             // In these units negative levels are accepted as long as they ascend.
             s.lowRef = -3;
             s.midRef = -1;
             s.highRef = 2;
         },
         0},
        {"10/60/50",
         [](measSettings& s, measArray&) {
             s.midRef = 60;
             s.highRef = 50;
         },
         8},
        {"percent above 100", [](measSettings& s, measArray&) { s.highRef = 101; }, 8},
        {"volts out of order",
         [](measSettings& s, measArray&) {
             s.refLevelUnits = 0;
             s.lowRef = 3;
             s.midRef = 1;
         },
         8},
        {"filter order 0", [](measSettings& s, measArray&) { s.filterOrder = 0; }, 32},
        {"interpolation order 0",
         [](measSettings& s, measArray&) { s.polynomialInterpolationOrder = 0; }, 41},
        {"filter type 4", [](measSettings& s, measArray&) { s.filterType = 4; }, 35},
        {"filter type -1", [](measSettings& s, measArray&) { s.filterType = -1; }, 35},
        {"taps 0", [](measSettings& s, measArray&) { s.filterTaps = 0; }, 36},
        {"taps -1 beyond the limit", [](measSettings& s, measArray&) { s.filterTaps = -1; }, 13},
        {"histogram size -1 beyond the limit",
         [](measSettings& s, measArray&) { s.lastAcqHistogramSize = -1; }, 13},
        {"factor beyond the limit after the zero rules",
         [](measSettings& s, measArray&) {
             // Two settings are wrong at once. The result is the zero-size code 39 rather than the
             // limit code 13, which fixes the order of the two groups of rules.
             s.interpolationSamplingFactor = 1e6;
             s.timeHistogramSize = 0;
         },
         39},
        {"factor 0", [](measSettings& s, measArray&) { s.interpolationSamplingFactor = 0; }, 42},
        {"factor NaN",
         [](measSettings& s, measArray&) { s.interpolationSamplingFactor = std::nan(""); }, 42},
        {"transient 100", [](measSettings& s, measArray&) { s.filterTransientPercent = 100; }, 43},
        {"transient -1", [](measSettings& s, measArray&) { s.filterTransientPercent = -1; }, 43},
        {"method 3", [](measSettings& s, measArray&) { s.percentageMethod = 3; }, 11},
        {"units 2", [](measSettings& s, measArray&) { s.refLevelUnits = 2; }, 9},
        {"histogram size 0", [](measSettings& s, measArray&) { s.timeHistogramSize = 0; }, 39},
        {"no samples",
         [](measSettings& s, measArray& a) {
             // The missing samples are reported ahead of the bad filter order, which alone would
             // give 32.
             a.count = 0;
             s.filterOrder = 0;
         },
         7},
        {"increment 0",
         [](measSettings& s, measArray& a) {
             a.increment = 0;
             s.midRef = 60;
         },
         10},
        {"order before type",
         [](measSettings& s, measArray&) {
             s.filterOrder = 0;
             s.filterType = 9;
         },
         32},
    };
    for (const Case& c : cases) {
        measSettings s;
        // The record is shared by all cases and some of them change it, so its count and increment
        // are saved here and put back after the check. The settings are new for each case and need
        // no restoring.
        const uint32_t count = samples.count;
        const double increment = samples.increment;
        c.change(s, samples);
        EXPECT_EQ(validateMeasInputs(samples, s), c.expected) << c.what;
        samples.count = count;
        samples.increment = increment;
    }
}

TEST(MeasStatusMapping, KernelCodes) {
    using namespace measLibStatus;
    // Several kernel codes may share one library status: -20020 and -20023 both give 33. The last
    // two rows, -1 and 7, lie outside the -200xx range and give 38.
    const std::pair<long, int32_t> rows[] = {
        {0, 0},       {-20001, 4},  {-20003, 7},  {-20009, 31}, {-20016, 10},
        {-20020, 33}, {-20023, 33}, {-20021, 32}, {-20024, 34}, {-20033, 36},
        {-20061, 35}, {-20066, 37}, {-20049, 38}, {-1, 38},     {7, 38},
    };
    for (const auto& [kernel, library] : rows)
        EXPECT_EQ(mapKernelStatus(kernel), library) << kernel;
}

// The largest magnitude at every place of records of 0 to 19 samples (the
// whole groups of the loop and the samples after them): negative, below the
// normal doubles, beside NaN (passed over) and infinite.
TEST(RecordScale, LargestMagnitudeAtEveryPlace) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double tiny = std::numeric_limits<double>::denorm_min();
    // An empty record has magnitude 0, and its null pointer must not be read.
    EXPECT_EQ(measScale::largestMagnitude(nullptr, 0), 0.0);
    for (uint32_t n = 1; n < 20; ++n)
        for (uint32_t at = 0; at < n; ++at)
            for (const double peak : {-3.5, 3.5, 5 * tiny, -DBL_MAX, inf, -inf}) {
                // std::to_string prints six decimals, so the peak of 5 * tiny shows up as 0.000000
                // in a failure message.
                SCOPED_TRACE(std::to_string(n) + " samples, " + std::to_string(peak) + " at " +
                             std::to_string(at));
                // Keeps the background below the peak: 1.0 against 3.5 and larger, but the
                // smallest positive double against the peak of five times that.
                const double background = std::fabs(peak) > 1 ? 1.0 : tiny;
                std::vector<double> x(n);
                for (uint32_t i = 0; i < n; ++i) x[i] = i % 2 ? background : -background;
                x[at] = peak;
                // A NaN right after the peak checks that it does not displace the maximum already
                // found. A peak in the last place has no neighbour to replace.
                if (at + 1 < n) x[at + 1] = nan;
                EXPECT_EQ(measScale::largestMagnitude(x.data(), n), std::fabs(peak));
                std::vector<double> nans(n, nan);
                // The only number among NaNs is a negative zero, so the result must be zero with
                // its sign cleared.
                nans[at] = -0.0;
                const double zero = measScale::largestMagnitude(nans.data(), n);
                // The sign needs its own check because -0.0 == 0.0 is true.
                EXPECT_TRUE(zero == 0.0 && !std::signbit(zero));
            }
}
