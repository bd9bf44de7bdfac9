// Horizontal coercion rules: pretrigger split, residual delay, interleave
// factor, time per record, internal decimation, record length and reference
// position, each over a table of inputs and the exact errors it raises.
#include "vusdo/builders/HorizontalBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>
#include <cmath>
#include <limits>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;

// NaN compares false with any number, so a check written as "refuse when value <= 0" would let it
// through. The tables below use it to pin that the rules refuse it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(ComputePretriggerSamples, SplitsTheRecordAtTheReferencePosition) {
    RuleBench bench;
    auto& position = bench.node<double>();
    auto& length = bench.node<long>();
    auto& pre = bench.node<unsigned long>();
    auto& post = bench.node<unsigned long>();
    auto& positionIn = bench.cr(position);
    auto& lengthIn = bench.cr(length);
    auto& preOut = bench.cw(pre);
    auto& postOut = bench.cw(post);

    struct Case {
        double position;
        long length;
        unsigned long pre;
        unsigned long post;
    };
    // The pretrigger share drops its fraction and the posttrigger gets the remainder, so the two
    // add up to the length: 33.3 % of 10 is 3.33, giving 3 and 7, and 10 % of 5 is 0.5, giving 0
    // and 5. In the last row the unclamped share would be 10000000000005 samples, 5 more than the
    // record, and the unsigned subtraction for the posttrigger would wrap.
    const Case cases[] = {
        {50.0, 1000, 500, 500}, {33.3, 10, 3, 7}, {0.0, 1000, 0, 1000},
        {100.0, 7, 7, 0},       {50.0, 0, 0, 0},  {10.0, 5, 0, 5},
        // Within the range check's tolerance above 100 %: clamped to the record.
        {100.0 * (1 + 5e-13), 10000000000000, 10000000000000, 0},
    };
    for (const Case& c : cases) {
        position.put(c.position);
        length.put(c.length);
        vusdo::computePretriggerSamples(positionIn, lengthIn, preOut, postOut);
        EXPECT_EQ(pre.value(), c.pre) << c.position << "% of " << c.length;
        EXPECT_EQ(post.value(), c.post) << c.position << "% of " << c.length;
    }

    // -150 % of one sample is -1.5, which still is -1 after the fraction is dropped. An unsigned
    // count cannot hold that, so the conversion has to throw instead of wrapping to a huge
    // pretrigger.
    position.put(-150.0);
    length.put(1);
    EXPECT_THROW(vusdo::computePretriggerSamples(positionIn, lengthIn, preOut, postOut),
                 boost::numeric::negative_overflow);
}

TEST(AddResidualDelaySamples, RoundsTheDelayToSamplesAndNeverGivesZero) {
    RuleBench bench;
    auto& post = bench.node<unsigned long>();
    auto& rate = bench.node<double>();
    auto& delay = bench.node<double>();
    auto& result = bench.node<unsigned long>();
    auto& postIn = bench.cr(post);
    auto& rateIn = bench.cr(rate);
    auto& delayIn = bench.cr(delay);
    auto& out = bench.cw(result);

    struct Case {
        unsigned long post;
        double rate;
        double delay;
        unsigned long result;
    };
    // Rate times delay is rounded to the nearest sample with halves going up: 2.4 adds 2 and 2.5
    // adds 3. The result 1 for no samples and no delay is a lower limit, not an extra sample,
    // since 500 with no delay stays 500.
    const Case cases[] = {
        {0, 1e9, 0.0, 1},
        {10, 1e9, 2.4e-9, 12},
        {10, 1e9, 2.5e-9, 13},
        {500, 1e9, 0.0, 500},
    };
    for (const Case& c : cases) {
        post.put(c.post);
        rate.put(c.rate);
        delay.put(c.delay);
        vusdo::addResidualDelaySamples(postIn, rateIn, delayIn, out);
        EXPECT_EQ(result.value(), c.result) << c.post << " + " << c.rate * c.delay;
    }
}

TEST(ComputeInterleaveFactor, RoundsTheChannelCountUpToAPowerOfTwo) {
    RuleBench bench;
    auto& count = bench.node<unsigned int>();
    auto& factor = bench.node<unsigned int>();
    auto& in = bench.cr(count);
    auto& out = bench.cw(factor);
    // Powers of two stay as they are and other counts go up to the next one, so 5 becomes 8 and 9
    // becomes 16. Zero channels give 0 and not 1, so code that divides by the factor has to handle
    // 0 itself.
    const std::pair<unsigned, unsigned> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 4},
                                                   {4, 4}, {5, 8}, {9, 16}};
    for (const auto& [channels, expected] : cases) {
        count.put(channels);
        vusdo::computeInterleaveFactor(in, out);
        EXPECT_EQ(factor.value(), expected) << channels;
    }
}

// The rule receives the time attribute just through its writer accessor, yet the tests set a user
// value on it and expect that value to matter. The one accessor therefore serves both as the
// source of the desired time and as the target of the coerced one.
class CoerceTimePerRecord : public ::testing::Test {
  protected:
    void coerce() { vusdo::coerceTimePerRecord(rateIn, pointsIn, timeOut, requestedOut); }

    // Members are initialised in declaration order: the bench creates the nodes, and the accessors
    // below bind to those nodes. Moving an accessor above its node would bind it to a reference
    // that is not yet initialised.
    RuleBench bench;
    TestAttribute<double>& rate = bench.attribute<double>(1150009, 1e6);
    TestAttribute<long>& points = bench.attribute<long>(1250009, 1000);
    TestAttribute<double>& time = bench.attribute<double>(1250007, 1e-3);
    TestNode<double>& requested = bench.node<double>();
    midt::AttributeDesiredReaderAccessor<double>& rateIn = bench.adr(rate);
    midt::AttributeDesiredReaderAccessor<long>& pointsIn = bench.adr(points);
    midt::AttributeCoercedWriterAccessor<double>& timeOut = bench.acw(time);
    midt::CoercedWriterAccessor<double>& requestedOut = bench.cw(requested);
};

TEST_F(CoerceTimePerRecord, AUserSetMinimumRateDecidesTheTimePerRecord) {
    rate.setByUser(1e6);
    // The user's 5 s loses against the user's rate: 1000 points at 1 MHz take 1 ms, and that
    // replaces the 5 s.
    time.setByUser(5.0);
    coerce();
    EXPECT_DOUBLE_EQ(time.coerced(), 1e-3);
    EXPECT_EQ(requested.value(), 1e6);
}

TEST_F(CoerceTimePerRecord, OtherwiseTheTimePerRecordDecidesTheRate) {
    // The rate at its default, then written internally: neither is the user's.
    for (bool internally : {false, true}) {
        // The second pass shows that a value alone does not make the rate count. 2 MHz is present,
        // but as an internal write it must not take precedence over the user's time.
        if (internally) rate.setInternally(2e6);
        time.setByUser(2e-3);
        coerce();
        EXPECT_EQ(time.coerced(), 2e-3);
        // The small term added to the time makes the requested rate fall slightly below 1000 / 2
        // ms = 500 kHz. The comparison is exact, so the expected value has to be computed with the
        // same operations in the same order as the rule.
        EXPECT_EQ(requested.value(), 1000.0 / (2e-3 + 1e-12));
    }
}

TEST_F(CoerceTimePerRecord, RejectsNonPositiveOrNonFiniteInputs) {
    struct Case {
        double rate;
        double time;
        long points;
        int64_t line;
        std::vector<std::string> entries;
    };
    // Each row spoils one input and leaves the other two valid, so the raise site shows which of
    // the three checks fired. In the row with time -1.0 the rate is set by the user and would
    // decide the result, yet the time is refused all the same. The points error carries its value
    // as 64 bits and its bound as 32 bits.
    const Case cases[] = {
        {0.0,
         1e-3,
         1000,
         153,
         {identifierUsage(1150009), doubleUsage("kUsageTypeInvalidValue", "0.0"),
          doubleUsage("kUsageTypeValMustBeGreaterThan", "0.0")}},
        {kNaN,
         1e-3,
         1000,
         153,
         {identifierUsage(1150009), doubleUsage("kUsageTypeInvalidValue", "NaN"),
          doubleUsage("kUsageTypeValMustBeGreaterThan", "0.0")}},
        {1e6,
         -1.0,
         1000,
         160,
         {identifierUsage(1250007), doubleUsage("kUsageTypeInvalidValue", "-1.0"),
          doubleUsage("kUsageTypeValMustBeGreaterThan", "0.0")}},
        {1e6,
         1e-3,
         0,
         167,
         {identifierUsage(1250009), int64Usage("kUsageTypeInvalidValue", 0),
          int32Usage("kUsageTypeValMustBeGreaterThan", 0)}},
    };
    for (const Case& c : cases) {
        // All three inputs are set again for each row, otherwise the bad value of the previous row
        // would still be there and trigger its check first.
        rate.setByUser(c.rate);
        time.setByUser(c.time);
        points.setByUser(c.points);
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.errorConstant, kInvalidValueConstant);
        EXPECT_EQ(error.file, "vusdo/builders/HorizontalBuilders");
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.entries, c.entries) << c.line;
    }
}

// The factor starts at -7, which is no possible decimation, so a test can tell an output that was
// left alone from one that was written.
class CoerceInternalDecimationFactor : public ::testing::Test {
  protected:
    void coerce() {
        vusdo::coerceInternalDecimationFactor(requestedIn, maximumIn, externalIn, adcIn, factorOut);
    }

    RuleBench bench;
    TestNode<double>& requested = bench.node<double>();
    TestNode<int>& maximum = bench.node<int>(65535);
    TestNode<bool>& external = bench.node<bool>(false);
    TestNode<double>& adc = bench.node<double>(1e9);
    TestNode<int>& factor = bench.node<int>(-7);
    midt::CoercedReaderAccessor<double>& requestedIn = bench.cr(requested);
    midt::CoercedReaderAccessor<int>& maximumIn = bench.cr(maximum);
    midt::CoercedReaderAccessor<bool>& externalIn = bench.cr(external);
    midt::CoercedReaderAccessor<double>& adcIn = bench.cr(adc);
    midt::CoercedWriterAccessor<int>& factorOut = bench.cw(factor);
};

TEST_F(CoerceInternalDecimationFactor, ChoosesTheLargestDecimationThatStillReachesTheRate) {
    struct Case {
        double requested;
        int maximum;
        int factor;
    };
    // The factor is the ADC rate over the requested rate, rounded down and limited to the maximum.
    // For 3e8 the ratio is 3.33: dividing by 3 gives 333 MHz, while 4 would give 250 MHz and miss
    // the request. A request a hair above 1e9 has a ratio just below 1 and must give 1, not 0. For
    // 1e-3 the ratio is 1e12, too large for an int, so the limit has to act before the conversion.
    const Case cases[] = {
        {1e9, 65535, 1},
        {3e8, 65535, 3},
        {3e8, 2, 2},
        {2.5e8, 65535, 4},
        {1e9 * (1 + 5e-13), 65535, 1},
        {1e-3, 65535, 65535},
        {1e-3, 4, 4},
        {5e8, 2, 2},
    };
    for (const Case& c : cases) {
        requested.put(c.requested);
        maximum.put(c.maximum);
        coerce();
        EXPECT_EQ(factor.value(), c.factor) << c.requested << " max " << c.maximum;
    }
}

TEST_F(CoerceInternalDecimationFactor, DoesNothingWithAnExternalSampleClock) {
    external.put(true);
    // 5e9 lies above the 1e9 ADC rate and would be refused with the internal clock. That nothing
    // is thrown shows that the clock check comes before the range check.
    requested.put(5e9);
    coerce();
    EXPECT_EQ(factor.value(), -7);
}

TEST_F(CoerceInternalDecimationFactor, RejectsARateAboveTheAdcRateOrNotPositive) {
    const std::pair<double, std::string> cases[] = {
        {2e9, "2.0e9"}, {0.0, "0.0"}, {-1.0, "-1.0"}, {kNaN, "NaN"}};
    for (const auto& [rate, text] : cases) {
        requested.put(rate);
        const RaisedError error = captureRaised([&] { coerce(); });
        // Too high, zero, negative and NaN rates share one raise site, and the error names just
        // the upper limit, even when the rate is too low.
        EXPECT_EQ(error.line, 225);
        EXPECT_THAT(error.entries, ElementsAre(usage("kUsageTypeAttributeIdentifier",
                                                     R"("1150009")", R"("int64_t")"),
                                               doubleUsage("kUsageTypeInvalidValue", text),
                                               doubleUsage("kUsageTypeMaxValue", "1.0e9")));
        // The check comes before the write, so a refused rate leaves the factor as it was.
        EXPECT_EQ(factor.value(), -7);
    }
}

class CoerceRecordLength : public ::testing::Test {
  protected:
    void coerce() {
        vusdo::coerceRecordLength(externalIn, requestedIn, rateIn, pointsIn, lengthOut);
    }

    RuleBench bench;
    TestNode<bool>& external = bench.node<bool>(false);
    TestNode<double>& requested = bench.node<double>(1e9);
    TestNode<double>& rate = bench.node<double>(1e9);
    // The rule reads the coerced number of points, unlike the time per record rule, which reads
    // the desired value of the same attribute. Tests therefore have to use setCoerced here; a user
    // value would not be what the rule looks at.
    TestAttribute<long>& points = bench.attribute<long>(1250009, 1000);
    TestAttribute<long>& length = bench.attribute<long>(1250008, 1000);
    midt::CoercedReaderAccessor<bool>& externalIn = bench.cr(external);
    midt::CoercedReaderAccessor<double>& requestedIn = bench.cr(requested);
    midt::CoercedReaderAccessor<double>& rateIn = bench.cr(rate);
    midt::AttributeCoercedReaderAccessor<long>& pointsIn = bench.acr(points);
    midt::AttributeCoercedWriterAccessor<long>& lengthOut = bench.acw(length);
};

TEST_F(CoerceRecordLength, CoversTheRequestedTimeAtTheActualRate) {
    struct Case {
        bool external;
        double requested;
        double rate;
        long points;
        long length;
    };
    // The points span points / requested seconds, and the length is that time at the actual rate,
    // rounded up: 1000 points at 3e8 last 3.33 us, which is 833.3 samples at 2.5e8, so 834. One
    // point at 1 MHz lasts 1 us and needs 1000 samples at 1 GHz. With equal rates rounding must
    // not add a sample. With an external clock the points pass through and the rates do not count.
    const Case cases[] = {
        {false, 1e9, 1e9, 1000, 1000},
        {false, 3e8, 2.5e8, 1000, 834},
        {false, 1e6, 1e9, 1, 1000},
        {true, 3e8, 2.5e8, 1234, 1234},
    };
    for (const Case& c : cases) {
        external.put(c.external);
        requested.put(c.requested);
        rate.put(c.rate);
        points.setCoerced(c.points);
        coerce();
        EXPECT_EQ(length.coerced(), c.length) << c.points;
    }
}

TEST_F(CoerceRecordLength, RejectsALengthOf2To63AndAbove) {
    // Find a rate for which the computed length is exactly 2^63.
    const double limit = 9223372036854775808.0;
    double exactRate = limit / (1.0 - 1e-12);
    bool found = false;
    for (int step = 0; step < 64 && !found; ++step) {
        for (double candidate : {exactRate, std::nextafter(exactRate, 0.0)}) {
            // The same arithmetic as the rule for one point at 1 Hz. Doubles of this size are
            // whole numbers more than a thousand apart, so the small subtraction at the end and
            // the rounding up change nothing, and the search has to hit the limit through the
            // product alone.
            if (std::ceil(candidate * (1.0 - 1e-12) - 1e-12) == limit) {
                exactRate = candidate;
                found = true;
                break;
            }
        }
        if (!found) exactRate = std::nextafter(exactRate, 0.0);
    }
    // Without an exact hit the loop below would miss the boundary it is meant to test, so the test
    // stops here.
    ASSERT_TRUE(found);

    for (double sampleRate : {exactRate, 1e30}) {
        // One point at 1 Hz makes the record one second long, so the length in samples is
        // practically the sample rate itself.
        requested.put(1.0);
        rate.put(sampleRate);
        points.setCoerced(1);
        length.setCoerced(55);
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.line, 309);
        // The size is asserted first because the entries are then read by index. The middle entry,
        // the offending value, is not compared.
        ASSERT_EQ(error.entries.size(), 3u);
        // The error names the number of points the user can set, not the record length attribute
        // that was being computed.
        EXPECT_EQ(error.entries[0], identifierUsage(1250009));
        EXPECT_EQ(error.entries[2], int64Usage("kUsageTypeMaxValue", 9223372036854775807));
        EXPECT_EQ(length.coerced(), 55);
    }
}

TEST(CheckReferencePosition, AcceptsZeroToOneHundredPercent) {
    RuleBench bench;
    auto& position = bench.attribute<double>(1250011, 50.0);
    auto& in = bench.adr(position);
    for (double value : {0.0, 50.0, 100.0}) {
        position.setByUser(value);
        EXPECT_NO_THROW(vusdo::checkReferencePosition(in)) << value;
    }
    position.setByUser(100.5);
    const RaisedError error = captureRaised([&] { vusdo::checkReferencePosition(in); });
    // The error comes from the shared range check and carries that source's name, not the name of
    // the horizontal rules.
    EXPECT_EQ(error.file, "vusdo/builders/utilities");
    // Entries are compared as formatted text: 100.5 is printed with six decimals, while the whole
    // numbers get one.
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1250011),
                                           doubleUsage("kUsageTypeInvalidValue", "100.500000"),
                                           doubleUsage("kUsageTypeMinValue", "0.0"),
                                           doubleUsage("kUsageTypeMaxValue", "100.0")));
}

}  // namespace
