// Clocking coercion rules: reference clock rate, external sample clock
// checks, absolute sample clock offset, the reference/sample clock exclusion
// and the Lockstep timebase ratios.
#include "vusdo/builders/ClockingBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using vusdo::ClockingTerminal;

// Drives the clocking rules one at a time on a RuleBench: a test puts values into nodes and
// attributes, calls the rule through accessors drawn from them, then looks at the outputs or at
// the error that captureRaised returns. Several outputs start at marker values such as -1.0 or
// 99.0, so an untouched output can be told from a written one. In the fixtures the bench comes
// first, then the nodes, then the accessors, because members are initialised in that order and
// each group is made from an earlier one.
class CoerceReferenceClockRate : public ::testing::Test {
  protected:
    void coerce() { vusdo::coerceReferenceClockRate(sourceIn, rateOut, inUseOut); }

    RuleBench bench;
    TestNode<ClockingTerminal>& source = bench.node<ClockingTerminal>(ClockingTerminal::NoSource);
    TestAttribute<double>& rate = bench.attribute<double>(1150090, 1e7);
    TestNode<double>& inUse = bench.node<double>(-1.0);
    midt::CoercedReaderAccessor<ClockingTerminal>& sourceIn = bench.cr(source);
    midt::AttributeCoercedWriterAccessor<double>& rateOut = bench.acw(rate);
    midt::CoercedWriterAccessor<double>& inUseOut = bench.cw(inUse);
};

// NoSource puts 1e8 in use whatever the desired 5e6 says. PxiClk forces 1e7 and is the one row
// that also writes the attribute's coerced value.
TEST_F(CoerceReferenceClockRate, GivesTheRateOfEachSource) {
    struct Case {
        ClockingTerminal source;
        double desired;
        double inUse;
        double coerced;  // -1: the attribute's coerced value is left alone
    };
    // The ClkIn rate is off by 5e-13 of itself, 5e-6 Hz at 1e7. It is accepted with exactly 1e7 in
    // use, so the comparison has a tolerance.
    const Case cases[] = {
        {ClockingTerminal::NoSource, 5e6, 1e8, -1.0},
        {ClockingTerminal::PxiClk, 5e6, 1e7, 1e7},
        {ClockingTerminal::ClkIn, 1e7 * (1 + 5e-13), 1e7, -1.0},
        {ClockingTerminal::Aux0ClkIn, 1e7, 1e7, -1.0},
    };
    for (const Case& c : cases) {
        source.put(c.source);
        rate.setByUser(c.desired);
        // The rows share one attribute, so the marker is put back before the call. Otherwise the
        // 1e7 written in the PxiClk row would still be there in the ClkIn row.
        rate.setCoerced(-1.0);
        coerce();
        EXPECT_EQ(inUse.value(), c.inUse) << static_cast<int>(c.source);
        EXPECT_EQ(rate.coerced(), c.coerced) << static_cast<int>(c.source);
    }
}

// 10.1e6 is one percent off, far outside the tolerance that the accepted ClkIn row relies on. The
// error names the attribute, the refused rate and the one valid rate, in that order.
TEST_F(CoerceReferenceClockRate, AClockInputMustRunAtTenMegahertz) {
    for (ClockingTerminal terminal : {ClockingTerminal::ClkIn, ClockingTerminal::Aux0ClkIn}) {
        source.put(terminal);
        rate.setByUser(10.1e6);
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.errorConstant, kInvalidValueConstant);
        EXPECT_EQ(error.file, "vusdo/builders/ClockingBuilders");
        EXPECT_EQ(error.line, 71);
        EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150090),
                                               doubleUsage("kUsageTypeInvalidValue", "10.100000e6"),
                                               doubleUsage("kUsageTypeValidValues", "10.0e6")));
        // The refusal leaves the output alone: the in-use rate keeps its starting -1.0.
        EXPECT_EQ(inUse.value(), -1.0);
    }
}

// Terminals outside the four that have a rate end in a different refusal, told apart by its
// error.line of 76 instead of 71. It carries no entries, so the caller learns neither the
// attribute nor valid values from it.
TEST_F(CoerceReferenceClockRate, RefusesOtherSourcesWithoutElaborations) {
    for (int terminal : {5, 2, 9, 0}) {
        source.put(static_cast<ClockingTerminal>(terminal));
        const RaisedError error = captureRaised([&] { coerce(); });
        EXPECT_EQ(error.line, 76) << terminal;
        EXPECT_EQ(error.translator, "mxlator_vu3710API");
        EXPECT_THAT(error.entries, IsEmpty());
    }
}

// Inputs for three checks that apply while external is true: the rate is held against onboard or
// range depending on source, the divisor against maximum, the multiplier against 1. The starting
// values pass all three, so a test changes just what it is about.
class ExternalSampleClockChecks : public ::testing::Test {
  protected:
    RuleBench bench;
    TestNode<bool>& external = bench.node<bool>(true);
    TestNode<ClockingTerminal>& source = bench.node<ClockingTerminal>(ClockingTerminal::ClkIn);
    TestNode<double>& onboard = bench.node<double>(1e9);
    TestNode<vusdo::Interval>& range = bench.node<vusdo::Interval>({1e6, 2e8});
    TestNode<int>& maximum = bench.node<int>(65535);
    TestAttribute<double>& rate = bench.attribute<double>(1150088, 1e8);
    TestAttribute<int>& divisor = bench.attribute<int>(1150089, 1);
    TestAttribute<int>& multiplier = bench.attribute<int>(1150367, 1);
    midt::CoercedReaderAccessor<bool>& externalIn = bench.cr(external);
    midt::CoercedReaderAccessor<ClockingTerminal>& sourceIn = bench.cr(source);
    midt::CoercedReaderAccessor<double>& onboardIn = bench.cr(onboard);
    midt::CoercedReaderAccessor<vusdo::Interval>& rangeIn = bench.cr(range);
    midt::CoercedReaderAccessor<int>& maximumIn = bench.cr(maximum);
    // A coerced writer although the name says input: the rate check takes the attribute through
    // this accessor and leaves its coerced value as it was.
    midt::AttributeCoercedWriterAccessor<double>& rateIn = bench.acw(rate);
    midt::AttributeDesiredReaderAccessor<int>& divisorIn = bench.adr(divisor);
    midt::AttributeDesiredReaderAccessor<int>& multiplierIn = bench.adr(multiplier);

    void checkRate() {
        vusdo::checkSampleClockTimebaseRate(externalIn, sourceIn, onboardIn, rangeIn, rateIn);
    }
    void checkDivisor() {
        vusdo::checkSampleClockTimebaseDivisor(externalIn, maximumIn, divisorIn);
    }
    void checkMultiplier() { vusdo::checkSampleClockTimebaseMultiplier(externalIn, multiplierIn); }
};

TEST_F(ExternalSampleClockChecks, TheTimebaseRateLiesInTheSourcesRange) {
    struct Case {
        ClockingTerminal source;
        double rate;
        bool accepted;
    };
    // ClkIn is held against 1e6 to 2e8 with the upper bound included, so 2e8 passes and 3e8 fails.
    // InternalTimebase is held against the onboard rate instead: 1e8 would suit the range but is
    // refused because onboard is 1e9.
    const Case cases[] = {
        {ClockingTerminal::ClkIn, 1e8, true},
        {ClockingTerminal::ClkIn, 2e8, true},
        {ClockingTerminal::ClkIn, 3e8, false},
        {ClockingTerminal::ClkIn, 1e5, false},
        {ClockingTerminal::InternalTimebase, 1e9, true},
        {ClockingTerminal::InternalTimebase, 1e8, false},
    };
    for (const Case& c : cases) {
        source.put(c.source);
        rate.setByUser(c.rate);
        if (c.accepted) {
            EXPECT_NO_THROW(checkRate()) << c.rate;
        } else {
            const RaisedError error = captureRaised([&] { checkRate(); });
            EXPECT_EQ(error.file, "vusdo/builders/utilities");
            EXPECT_EQ(error.line, 28);
            // A fatal assertion, since entries[0] is read next.
            ASSERT_FALSE(error.entries.empty());
            EXPECT_EQ(error.entries[0], identifierUsage(1150088));
        }
    }
    EXPECT_EQ(rate.coerced(), 1e8);  // never written here
}

// Both ends are included: 1 and 65535 pass, 0 and 65536 do not. The lower limit is fixed at 1
// while the upper one comes from the maximum node, and the error reports both.
TEST_F(ExternalSampleClockChecks, TheDivisorLiesInOneToTheMaximumDecimation) {
    for (int value : {1, 2, 65535}) {
        divisor.setByUser(value);
        EXPECT_NO_THROW(checkDivisor()) << value;
    }
    for (int value : {0, -3, 65536}) {
        divisor.setByUser(value);
        const RaisedError error = captureRaised([&] { checkDivisor(); });
        EXPECT_EQ(error.file, "vusdo/builders/ClockingBuilders");
        EXPECT_EQ(error.line, 145);
        EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150089),
                                               int32Usage("kUsageTypeInvalidValue", value),
                                               int32Usage("kUsageTypeMinValue", 1),
                                               int32Usage("kUsageTypeMaxValue", 65535)));
    }
}

// The first call passes with the fixture's 1. As a single value is allowed, the error carries a
// valid-values entry in place of a minimum and a maximum.
TEST_F(ExternalSampleClockChecks, TheMultiplierIsOne) {
    EXPECT_NO_THROW(checkMultiplier());
    multiplier.setByUser(7);
    const RaisedError error = captureRaised([&] { checkMultiplier(); });
    EXPECT_EQ(error.line, 122);
    EXPECT_THAT(error.entries,
                ElementsAre(identifierUsage(1150367), int32Usage("kUsageTypeInvalidValue", 7),
                            int32Usage("kUsageTypeValidValues", 1)));
}

// With external true these three values would be refused: 1.0 Hz is below 1e6, 0 is below 1 and 7
// is not 1. The passes therefore come from the switch and not from the values.
TEST_F(ExternalSampleClockChecks, NothingIsCheckedWithoutTheExternalSampleClock) {
    external.put(false);
    rate.setByUser(1.0);
    divisor.setByUser(0);
    multiplier.setByUser(7);
    EXPECT_NO_THROW(checkRate());
    EXPECT_NO_THROW(checkDivisor());
    EXPECT_NO_THROW(checkMultiplier());
}

TEST(CheckAbsoluteSampleClockOffset, AcceptsHalfASamplePeriodEitherWay) {
    RuleBench bench;
    // At 0.5 Hz half a period is one second.
    auto& onboard = bench.node<double>(0.5);
    auto& offset = bench.attribute<double>(1150374, 0.0);
    // 99.0 lies outside the accepted range, so an offset read back later must have been written by
    // the rule.
    auto& seconds = bench.node<double>(99.0);
    auto& onboardIn = bench.cr(onboard);
    auto& offsetIn = bench.adr(offset);
    auto& out = bench.cw(seconds);

    // The limits themselves pass, and an accepted offset reaches the output unchanged.
    for (double value : {-1.0, 0.25, 1.0}) {
        offset.setByUser(value);
        vusdo::checkAbsoluteSampleClockOffset(onboardIn, offsetIn, out);
        EXPECT_EQ(seconds.value(), value);
    }
    offset.setByUser(1.0 + 1e-9);
    const RaisedError error =
        captureRaised([&] { vusdo::checkAbsoluteSampleClockOffset(onboardIn, offsetIn, out); });
    EXPECT_EQ(error.line, 28);
    // The last two entries are the limits derived from the onboard rate. The count is asserted
    // first because the entries are then read by index.
    ASSERT_EQ(error.entries.size(), 4u);
    EXPECT_EQ(error.entries[2], doubleUsage("kUsageTypeMinValue", "-1.0"));
    EXPECT_EQ(error.entries[3], doubleUsage("kUsageTypeMaxValue", "1.0"));
    // 1.0 is left from the last pass of the loop, so the refused offset did not reach the output.
    EXPECT_EQ(seconds.value(), 1.0);
}

// A pair is refused when neither side is 1 or 9, and it does not matter which side that is: {4, 9}
// and {9, 4} pass, {3, 7} does not. Naming the same terminal twice, {4, 4}, is refused too.
TEST(CheckReferenceClockGivenSampleClock, RefusesTwoExternalClocks) {
    RuleBench bench;
    auto& first = bench.node<ClockingTerminal>();
    auto& second = bench.node<ClockingTerminal>();
    auto& firstIn = bench.cr(first);
    auto& secondIn = bench.cr(second);

    struct Case {
        int first;
        int second;
        bool refused;
    };
    const Case cases[] = {{1, 4, false}, {4, 1, false}, {9, 4, false}, {4, 9, false},
                          {1, 9, false}, {4, 4, true},  {3, 7, true},  {5, 2, true}};
    for (const Case& c : cases) {
        first.put(static_cast<ClockingTerminal>(c.first));
        second.put(static_cast<ClockingTerminal>(c.second));
        if (!c.refused) {
            EXPECT_NO_THROW(vusdo::checkReferenceClockGivenSampleClock(firstIn, secondIn));
            continue;
        }
        const RaisedError error =
            captureRaised([&] { vusdo::checkReferenceClockGivenSampleClock(firstIn, secondIn); });
        EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA90B1u));
        EXPECT_EQ(error.errorConstant, "vumxl::kErrorInvalidRefClkSrcGivenSampClkSrc");
        EXPECT_EQ(error.file, "vusdo/builders/ClockingBuilders");
        EXPECT_EQ(error.line, 158);
        EXPECT_THAT(error.entries, IsEmpty());
    }
}

// 1e9 / 4 = 2.5e8 is exact in a double, so plain equality is enough.
TEST(DivideRate, DividesByTheIntegerRatio) {
    RuleBench bench;
    auto& rate = bench.node<double>(1e9);
    auto& divisor = bench.node<int>(4);
    auto& result = bench.node<double>();
    auto& rateIn = bench.cr(rate);
    auto& divisorIn = bench.cr(divisor);
    auto& out = bench.cw(result);
    vusdo::divideRate(rateIn, divisorIn, out);
    EXPECT_EQ(result.value(), 2.5e8);
}

// Two rules each write a pair of attributes with rates rounded to unsigned integers. The derive
// node chooses the base: the adc rate together with the decimation, or the timebase rate without
// it.
class LockstepTimebaseRatio : public ::testing::Test {
  protected:
    RuleBench bench;
    TestNode<double>& adc = bench.node<double>(1e9);
    TestNode<int>& decimation = bench.node<int>(2);
    TestNode<double>& reference = bench.node<double>(1e7);
    TestNode<bool>& derive = bench.node<bool>(false);
    // The extra 0.4 Hz makes the rounding visible. Alone the rate rounds down to 125000000;
    // doubled it is 250000000.8 and rounds up to 250000001.
    TestNode<double>& timebase = bench.node<double>(1.25e8 + 0.4);
    TestAttribute<unsigned long>& a10736 = bench.attribute<unsigned long>(10736, 0);
    TestAttribute<unsigned long>& a10737 = bench.attribute<unsigned long>(10737, 0);
    TestAttribute<unsigned long>& a8790 = bench.attribute<unsigned long>(8790, 0);
    TestAttribute<unsigned long>& a8791 = bench.attribute<unsigned long>(8791, 0);
    midt::CoercedReaderAccessor<double>& adcIn = bench.cr(adc);
    midt::CoercedReaderAccessor<int>& decimationIn = bench.cr(decimation);
    midt::CoercedReaderAccessor<double>& referenceIn = bench.cr(reference);
    midt::CoercedReaderAccessor<bool>& deriveIn = bench.cr(derive);
    midt::CoercedReaderAccessor<double>& timebaseIn = bench.cr(timebase);
    midt::AttributeCoercedWriterAccessor<unsigned long>& out10736 = bench.acw(a10736);
    midt::AttributeCoercedWriterAccessor<unsigned long>& out10737 = bench.acw(a10737);
    midt::AttributeCoercedWriterAccessor<unsigned long>& out8790 = bench.acw(a8790);
    midt::AttributeCoercedWriterAccessor<unsigned long>& out8791 = bench.acw(a8791);

    // With derive false, a10736 gets timebase times decimation and a10737 the adc rate. With
    // derive true both get the timebase rate.
    void fromAdc() {
        vusdo::computeLockstepTimebaseRatioFromAdc(adcIn, decimationIn, timebaseIn, deriveIn,
                                                   out10736, out10737);
    }
    // With derive false, a8790 gets the adc rate and a8791 reference times decimation, 1e7 x 2 =
    // 20000000. With derive true they get the timebase rate and the plain reference rate.
    void fromReference() {
        vusdo::computeLockstepTimebaseRatioFromReference(adcIn, decimationIn, referenceIn, deriveIn,
                                                         timebaseIn, out8790, out8791);
    }
};

// The product is taken before rounding. Rounding the timebase first would give 125000000 x 2 =
// 250000000, one less than expected.
TEST_F(LockstepTimebaseRatio, RoundsTheRatesOfTheChosenBase) {
    fromAdc();
    fromReference();
    EXPECT_EQ(a10736.coerced(), 250000001u);  // (1.25e8 + 0.4) x 2, rounded
    EXPECT_EQ(a10737.coerced(), 1000000000u);
    EXPECT_EQ(a8790.coerced(), 1000000000u);
    EXPECT_EQ(a8791.coerced(), 20000000u);

    // The four values expected from here on differ from the ones above, so an attribute that was
    // not written again would show.
    derive.put(true);
    fromAdc();
    fromReference();
    EXPECT_EQ(a10736.coerced(), 125000000u);
    EXPECT_EQ(a10737.coerced(), 125000000u);
    EXPECT_EQ(a8790.coerced(), 125000000u);
    EXPECT_EQ(a8791.coerced(), 10000000u);
}

TEST_F(LockstepTimebaseRatio, UsesTheWholeUnsignedRangeAndRefusesWhatDoesNotFit) {
    // 1.5e19 lies between the largest signed 64-bit value, about 9.22e18, and the largest unsigned
    // one, about 1.84e19, so a detour through a signed type would fail here.
    adc.put(1.5e19);
    fromAdc();
    EXPECT_EQ(a10737.coerced(), 15000000000000000000u);

    // Rates out of range throw instead of wrapping: -5.0 is below zero and 2e19 is above 1.84e19.
    // derive is still false, so the adc rate is what gets converted.
    adc.put(-5.0);
    EXPECT_THROW(fromAdc(), boost::numeric::negative_overflow);
    adc.put(2e19);
    EXPECT_THROW(fromReference(), boost::numeric::positive_overflow);
}

}  // namespace
