// Lockstep coercion rules: sample clock period, duty cycle, trigger clock
// source, record padding, start-to-reference holdoff and pipeline delay.
#include "vusdo/builders/LockstepBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(CoerceSampleClockPeriod, IsTheInverseOfANonZeroRate) {
    RuleBench bench;
    auto& rate = bench.node<double>(1e9);
    auto& period = bench.attribute<double>(12380, 0.0);
    auto& rateIn = bench.cr(rate);
    auto& periodOut = bench.acw(period);

    vusdo::coerceSampleClockPeriod(rateIn, periodOut);
    // 1e9 is exact as a double, so the division gives the double nearest to 1e-9, the same one as
    // the literal, and exact comparison works.
    EXPECT_EQ(period.coerced(), 1e-9);

    // Rates within a small tolerance of zero, on either side, count as zero. Without it 5e-13
    // would yield a sample period of 2e12 seconds.
    for (double zero : {0.0, 5e-13, -5e-13}) {
        rate.put(zero);
        const RaisedError error =
            captureRaised([&] { vusdo::coerceSampleClockPeriod(rateIn, periodOut); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.file, "vusdo/builders/LockstepBuilder");
        EXPECT_EQ(error.line, 217);
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        EXPECT_THAT(error.entries, IsEmpty());
    }
    // The three refused rates left the period of the first, successful call in place.
    EXPECT_EQ(period.coerced(), 1e-9);
}

class CoerceLockstepDutyCycle : public ::testing::Test {
  protected:
    void coerce() {
        vusdo::coerceLockstepDutyCycle(divisorIn, fractionIn, positiveOut, negativeOut);
    }

    RuleBench bench;
    // The divisor is read as a coerced value and the fraction as a desired one, so tests set the
    // first with setCoerced and the second with setByUser.
    TestAttribute<unsigned int>& divisor = bench.attribute<unsigned int>(8546, 10);
    TestAttribute<double>& fraction = bench.attribute<double>(12226, 0.5);
    // A divisor of 10 can never be split into a part of 77, so 77 in either output means that
    // nothing was written.
    TestNode<unsigned int>& positive = bench.node<unsigned int>(77);
    TestNode<unsigned int>& negative = bench.node<unsigned int>(77);
    midt::AttributeCoercedReaderAccessor<unsigned int>& divisorIn = bench.acr(divisor);
    midt::AttributeDesiredReaderAccessor<double>& fractionIn = bench.adr(fraction);
    midt::CoercedWriterAccessor<unsigned int>& positiveOut = bench.cw(positive);
    midt::CoercedWriterAccessor<unsigned int>& negativeOut = bench.cw(negative);
};

TEST_F(CoerceLockstepDutyCycle, SplitsTheDivisorIntoHighAndLowClocks) {
    struct Case {
        double fraction;
        unsigned int positive;
        unsigned int negative;
    };
    // -1e-13 lies within the range check's tolerance of 0: no high clocks
    // (not -1 wrapped into 4294967295).
    const Case cases[] = {{0.5, 5, 5}, {0.99, 9, 1}, {0.0, 0, 10}, {0.25, 2, 8}, {-1e-13, 0, 10}};
    // The high part is fraction times divisor with the fraction dropped, and the low part is the
    // rest, so both add up to 10: 0.99 gives 9.9, hence 9 and 1, and 0.25 gives 2.5, hence 2 and
    // 8.
    for (const Case& c : cases) {
        fraction.setByUser(c.fraction);
        coerce();
        EXPECT_EQ(positive.value(), c.positive) << c.fraction;
        EXPECT_EQ(negative.value(), c.negative) << c.fraction;
    }
}

TEST_F(CoerceLockstepDutyCycle, TheHighFractionLiesInZeroTo99Percent) {
    // The upper limit of 0.99 keeps at least one low clock for any non-zero divisor. A fraction of
    // 1.0 would make all clocks high and leave no edge.
    fraction.setByUser(1.0);
    const RaisedError error = captureRaised([&] { coerce(); });
    EXPECT_EQ(error.file, "vusdo/builders/utilities");
    ASSERT_EQ(error.entries.size(), 4u);
    EXPECT_EQ(error.entries[0], identifierUsage(12226));
    EXPECT_EQ(error.entries[1], doubleUsage("kUsageTypeInvalidValue", "1.0"));
    // The limit 0.99 is expected in the formatter's engineering notation, with an exponent that is
    // a multiple of three.
    EXPECT_EQ(error.entries[3], doubleUsage("kUsageTypeMaxValue", "990.0e-3"));
    EXPECT_EQ(positive.value(), 77u);
}

TEST_F(CoerceLockstepDutyCycle, ADivisorOfZeroIsRefused) {
    // The fraction keeps its valid 0.5, so the divisor is the one input that can be refused here.
    // Unlike the fraction, it is checked in the Lockstep rule itself, and its error gives no
    // bounds.
    divisor.setCoerced(0);
    const RaisedError error = captureRaised([&] { coerce(); });
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "vusdo/builders/LockstepBuilder");
    EXPECT_EQ(error.line, 236);
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(8546),
                                           uint32Usage("kUsageTypeInvalidValue", 0)));
    EXPECT_EQ(positive.value(), 77u);
    EXPECT_EQ(negative.value(), 77u);
}

TEST(CheckLockstepTriggerClockSource, ALockstepTriggerNeedsTheInternalSampleClock) {
    RuleBench bench;
    auto& reference = bench.node<bool>();
    auto& start = bench.node<bool>();
    auto& external = bench.node<bool>();
    // The source name is there for the error text. It stays the same in the accepted rows too, so
    // the external flag decides and not this string.
    auto& source = bench.attribute<std::string>(1150087, "VAL_CLK_IN");
    auto& referenceIn = bench.cr(reference);
    auto& startIn = bench.cr(start);
    auto& externalIn = bench.cr(external);
    auto& sourceIn = bench.adr(source);
    auto check = [&] {
        vusdo::checkLockstepTriggerClockSource(referenceIn, startIn, externalIn, sourceIn);
    };

    struct Case {
        bool reference;
        bool start;
        bool external;
        bool refused;
    };
    // Refusal needs the external clock together with at least one of the two triggers. The
    // external clock alone is fine, and so is either trigger on the internal clock.
    const Case cases[] = {{false, false, true, false}, {true, false, false, false},
                          {false, true, false, false}, {true, false, true, true},
                          {false, true, true, true},   {true, true, true, true}};
    for (const Case& c : cases) {
        reference.put(c.reference);
        start.put(c.start);
        external.put(c.external);
        if (!c.refused) {
            EXPECT_NO_THROW(check());
            continue;
        }
        const RaisedError error = captureRaised(check);
        // The hexadecimal form is the sum in the constant below: 0x80000000 + 0x3FFA0000 + 0x4000
        // + 0xB8. The cast is needed because the code is kept as a signed, hence negative, number.
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA40B8u));
        EXPECT_EQ(error.errorConstant, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 184L)");
        EXPECT_EQ(error.line, 385);
        EXPECT_THAT(error.entries,
                    ElementsAre(identifierUsage(1150087),
                                stringUsage("kUsageTypeInvalidValue", "VAL_CLK_IN")));
    }
}

TEST(ComputeRecordPadding, PadsOnlyALockstepReferenceTrigger) {
    RuleBench bench;
    auto& lockstep = bench.node<bool>();
    auto& divisor = bench.node<unsigned int>(10);
    auto& decimation = bench.node<int>(3);
    auto& samplesPerClock = bench.node<int>(4);
    // Starting at 99 shows that without a Lockstep trigger the rule writes a 0 and does not merely
    // skip the output.
    auto& padding = bench.node<unsigned long>(99);
    auto& lockstepIn = bench.cr(lockstep);
    auto& divisorIn = bench.cr(divisor);
    auto& decimationIn = bench.cr(decimation);
    auto& samplesIn = bench.cr(samplesPerClock);
    auto& out = bench.cw(padding);

    vusdo::computeRecordPadding(lockstepIn, divisorIn, decimationIn, samplesIn, out);
    EXPECT_EQ(padding.value(), 0u);
    lockstep.put(true);
    vusdo::computeRecordPadding(lockstepIn, divisorIn, decimationIn, samplesIn, out);
    // 4 x 10 / 3 is 13.33 and counts as 13 whole samples, which doubled gives 26.
    EXPECT_EQ(padding.value(), 26u);  // 2 x (4 x 10 / 3)

    // An external timebase divisor of 0 is refused, not divided by.
    decimation.put(0);
    const RaisedError error = captureRaised(
        [&] { vusdo::computeRecordPadding(lockstepIn, divisorIn, decimationIn, samplesIn, out); });
    EXPECT_EQ(error.code, kInvalidValue);
    // A fixed raise site and the setting that was wrong (the timebase divisor).
    EXPECT_EQ(error.file, "vusdo/builders/LockstepBuilder");
    EXPECT_EQ(error.line, 98);
    EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150089),
                                           int32Usage("kUsageTypeInvalidValue", 0),
                                           int32Usage("kUsageTypeMinValue", 1)));
    // The value of the last successful call survives, so the divisor is checked before the padding
    // is written.
    EXPECT_EQ(padding.value(), 26u);
}

TEST(ComputeLockstepStartToRefHoldoff, IsAtLeastThePretriggerAndReadyTime) {
    RuleBench bench;
    auto& sampleRate = bench.node<double>(1e9);
    auto& clockRate = bench.node<double>(2.5e8);
    auto& holdoff = bench.node<double>();
    auto& pretrigger = bench.node<unsigned long>();
    auto& ready = bench.node<unsigned int>();
    auto& lockstepHoldoff = bench.attribute<double>(8638, 0.0);
    auto& sampleRateIn = bench.cr(sampleRate);
    auto& clockRateIn = bench.cr(clockRate);
    auto& holdoffIn = bench.cr(holdoff);
    auto& pretriggerIn = bench.cr(pretrigger);
    auto& readyIn = bench.cr(ready);
    auto& out = bench.acw(lockstepHoldoff);

    struct Case {
        double holdoff;
        unsigned long pretrigger;
        unsigned int ready;
        double expected;
    };
    // The pretrigger is counted in samples and the ready time in periods of the slower clock, so
    // each is divided by its own rate: 1000 / 1e9 + 50 / 2.5e8 is 1 us + 0.2 us = 1.2 us. That
    // beats a holdoff of 1 us but not one of 5 us. The sums are written out because the comparison
    // is exact.
    const Case cases[] = {
        {1e-6, 1000, 50, 1000 / 1e9 + 50 / 2.5e8}, {5e-6, 1000, 50, 5e-6}, {0.0, 0, 0, 0.0}};
    for (const Case& c : cases) {
        holdoff.put(c.holdoff);
        pretrigger.put(c.pretrigger);
        ready.put(c.ready);
        vusdo::computeLockstepStartToRefHoldoff(sampleRateIn, clockRateIn, holdoffIn, pretriggerIn,
                                                readyIn, out);
        EXPECT_EQ(lockstepHoldoff.coerced(), c.expected);
    }
}

class CheckLockstepPipelineDelay : public ::testing::Test {
  protected:
    void check() {
        vusdo::checkLockstepPipelineDelay(rateIn, delayIn, quantumIn, maximumIn, output);
    }

    RuleBench bench;
    // 2^20 Hz keeps the clock counts exact.
    TestNode<double>& rate = bench.node<double>(1048576.0);
    TestNode<double>& delay = bench.node<double>(0.0);
    TestAttribute<unsigned int>& quantum = bench.attribute<unsigned int>(6469, 4);
    TestAttribute<unsigned int>& maximum = bench.attribute<unsigned int>(6471, 64);
    // The 8 set here is the default that the table below falls back to when the delay needs no
    // more than that.
    TestAttribute<unsigned int>& pipeline = bench.attribute<unsigned int>(6470, 8);
    midt::CoercedReaderAccessor<double>& rateIn = bench.cr(rate);
    midt::CoercedReaderAccessor<double>& delayIn = bench.cr(delay);
    midt::AttributeCoercedReaderAccessor<unsigned int>& quantumIn = bench.acr(quantum);
    midt::AttributeCoercedReaderAccessor<unsigned int>& maximumIn = bench.acr(maximum);
    midt::AttributeCoercedWriterAccessor<unsigned int>& output = bench.acw(pipeline);
};

TEST_F(CheckLockstepPipelineDelay, CoversTheDelayInWholeQuantaWithMargin) {
    struct Case {
        double delay;
        unsigned int coerced;
    };
    // The delay in clocks is taken 1.5 times and rounded up to whole clocks, then raised to the
    // next multiple of the quantum. A count that already is a multiple goes one further: 12
    // becomes 16, not 12, and 14 becomes 16 as well.
    const Case cases[] = {
        {0.0, 8},                          // no delay: the default
        {std::ldexp(1.0, -18), 8},         // 4 clocks x 1.5 = 6 -> 8, the default
        {std::ldexp(1.0, -17), 16},        // 12 clocks -> one quantum above: 16
        {std::ldexp(1.0, -17) * 1.1, 16},  // 13.2 -> 14 clocks -> 16
    };
    for (const Case& c : cases) {
        delay.put(c.delay);
        check();
        EXPECT_EQ(pipeline.coerced(), c.coerced) << c.delay;
    }
}

TEST_F(CheckLockstepPipelineDelay, ARequirementAboveTheMaximumFails) {
    // 2^-13 s at 2^20 Hz is 128 clocks, times 1.5 is 192. That is a multiple of 4, so one more
    // quantum is added, and the error reports this final 196 and not the 192.
    delay.put(std::ldexp(1.0, -13));  // 192 clocks -> 196
    const RaisedError error = captureRaised([&] { check(); });
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.file, "vusdo/builders/LockstepBuilder");
    EXPECT_EQ(error.line, 131);
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(6470), uint32Usage("kUsageTypeInvalidValue", 196),
                            uint32Usage("kUsageTypeMaxValue", 64)));

    // The maximum is the attribute's coerced value.
    maximum.setCoerced(300);
    // The delay is unchanged, so the same requirement of 196 that just failed now fits under 300.
    check();
    EXPECT_EQ(pipeline.coerced(), 196u);
}

// One quantum above a count just below 2^32 is 2^32: a requirement that does
// not fit 32 bits fails instead of wrapping to 0 and passing.
TEST_F(CheckLockstepPipelineDelay, ARequirementBeyondThirtyTwoBitsFails) {
    // With the largest possible maximum, a sum that wrapped to 0 would pass the comparison, so
    // this test depends on the requirement being computed in more than 32 bits.
    maximum.setCoerced(0xFFFFFFFFu);
    delay.put(std::ldexp(2863311528.0, -20));  // x 2^20 x 1.5 = 0xFFFFFFFC clocks
    const RaisedError error = captureRaised([&] { check(); });
    EXPECT_EQ(error.code, kInvalidValue);
    // The offending value is reported as 64 bits here, whereas 196 above was reported as 32 bits.
    // The type in the error follows the size of the value.
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(6470),
                            uint64Usage("kUsageTypeInvalidValue", UINT64_C(0x100000000)),
                            uint32Usage("kUsageTypeMaxValue", 0xFFFFFFFFu)));
}

}  // namespace
