// Trigger coercion rules: level and hysteresis limits, level order, trigger
// delay, trigger channel, modifier against records and time qualifiers.
#include "vusdo/builders/TriggerBuilders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace trigger_builders_test {

namespace {

using namespace builders_test;
using ::testing::ElementsAre;
using vusdo::Interval;
using vusdo::TriggerType;

// Every ordered comparison with NaN is false, so a NaN limit slips past a check that looks for low
// above high.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The six level checks share one signature, so a single set of accessors serves them all. The
// accessors are bound once and read the current content of the nodes at each call.
class TriggerLevelChecks : public ::testing::Test {
  protected:
    using Check = void (*)(midt::CoercedReaderAccessor<TriggerType>&,
                           midt::CoercedReaderAccessor<Interval>&,
                           midt::AttributeDesiredReaderAccessor<double>&);

    // Must stay the first member: the references below are initialized in order of declaration,
    // and each is obtained from the bench.
    RuleBench bench;
    TestNode<TriggerType>& type = bench.node<TriggerType>(TriggerType::Edge);
    TestNode<Interval>& range = bench.node<Interval>({-1.0, 1.0});
    TestAttribute<double>& level = bench.attribute<double>(1250017, 0.0);
    midt::CoercedReaderAccessor<TriggerType>& typeIn = bench.cr(type);
    midt::CoercedReaderAccessor<Interval>& rangeIn = bench.cr(range);
    midt::AttributeDesiredReaderAccessor<double>& levelIn = bench.adr(level);
};

TEST_F(TriggerLevelChecks, EachCheckActsOnlyOnItsTriggerType) {
    const std::pair<Check, TriggerType> checks[] = {
        {vusdo::checkTriggerLevelIfEdge, TriggerType::Edge},
        {vusdo::checkTriggerLevelIfWidth, TriggerType::Width},
        {vusdo::checkTriggerLevelIfRunt, TriggerType::Runt},
        {vusdo::checkTriggerLevelIfGlitch, TriggerType::Glitch},
        {vusdo::checkTriggerLevelIfHysteresis, TriggerType::Hysteresis},
        {vusdo::checkTriggerLevelIfWindow, TriggerType::Window},
    };
    for (const auto& [check, actsOn] : checks) {
        type.put(actsOn);
        // 1.0 lies exactly on the upper edge of the range, so the limits themselves are accepted.
        level.setByUser(1.0);
        EXPECT_NO_THROW(check(typeIn, rangeIn, levelIn));
        level.setByUser(1.5);
        const RaisedError error = captureRaised([&] { check(typeIn, rangeIn, levelIn); });
        // The error comes from the shared range check in the utilities, not from the individual
        // rule, which only decides whether that check applies.
        EXPECT_EQ(error.file, "vusdo/builders/utilities");
        EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1250017),
                                               doubleUsage("kUsageTypeInvalidValue", "1.500000"),
                                               doubleUsage("kUsageTypeMinValue", "-1.0"),
                                               doubleUsage("kUsageTypeMaxValue", "1.0")));
        // The level stays at the rejected 1.5. Only the type changes, so the missing error proves
        // that the type alone switches the check off.
        for (TriggerType other : {TriggerType::Immediate, TriggerType::Digital}) {
            type.put(other);
            EXPECT_NO_THROW(check(typeIn, rangeIn, levelIn));
        }
    }
}

// The slope decides on which side of the level the room is measured. With a range of -1 to 1 and a
// level of 0.5, a positive slope leaves 0.5 - (-1.0) = 1.5 and a negative one 1.0 - 0.5 = 0.5.
TEST(CheckTriggerHysteresis, LeavesRoomBetweenTheLevelAndTheRangeEdge) {
    RuleBench bench;
    auto& type = bench.node<TriggerType>(TriggerType::Hysteresis);
    auto& slope = bench.node<vusdo::TriggerSlope>(vusdo::TriggerSlope::Positive);
    auto& range = bench.node<Interval>({-1.0, 1.0});
    auto& level = bench.attribute<double>(1250017, 0.5);
    auto& hysteresis = bench.attribute<double>(1150006, 0.0);
    auto& typeIn = bench.cr(type);
    auto& slopeIn = bench.cr(slope);
    auto& rangeIn = bench.cr(range);
    auto& levelIn = bench.adr(level);
    auto& hysteresisIn = bench.adr(hysteresis);
    auto check = [&] {
        vusdo::checkTriggerHysteresis(typeIn, slopeIn, rangeIn, levelIn, hysteresisIn);
    };

    struct Case {
        TriggerType type;
        vusdo::TriggerSlope slope;
        double hysteresis;
        bool accepted;
    };
    // Each slope is tried at its limit, which is accepted, and 0.1 above it. The negative
    // hysteresis breaks the lower limit, and the Edge case shows that 5.0 is ignored for another
    // trigger type.
    const Case cases[] = {
        {TriggerType::Hysteresis, vusdo::TriggerSlope::Positive, 1.5, true},
        {TriggerType::Hysteresis, vusdo::TriggerSlope::Positive, 1.6, false},
        {TriggerType::Hysteresis, vusdo::TriggerSlope::Negative, 0.5, true},
        {TriggerType::Hysteresis, vusdo::TriggerSlope::Negative, 0.6, false},
        {TriggerType::Hysteresis, vusdo::TriggerSlope::Negative, -0.1, false},
        {TriggerType::Edge, vusdo::TriggerSlope::Negative, 5.0, true},
    };
    for (const Case& c : cases) {
        type.put(c.type);
        slope.put(c.slope);
        hysteresis.setByUser(c.hysteresis);
        if (c.accepted) {
            EXPECT_NO_THROW(check()) << c.hysteresis;
        } else {
            const RaisedError error = captureRaised(check);
            // An assertion that stops the test, because the entries are indexed below and a
            // shorter list would be read past its end.
            ASSERT_EQ(error.entries.size(), 4u);
            EXPECT_EQ(error.entries[0], identifierUsage(1150006));
            // The reported maximum is the computed room, so it changes with the slope. The 0.5
            // appears in engineering notation, as 500.0e-3.
            EXPECT_EQ(
                error.entries[3],
                doubleUsage("kUsageTypeMaxValue",
                            c.slope == vusdo::TriggerSlope::Positive ? "1.500000" : "500.0e-3"));
        }
    }
}

// Both checks run on every case with the same low and high values, so each one is also shown to
// ignore the other's trigger type. Low 2.0 above high 1.0 fails the window check only when the
// type is Window.
TEST(CheckLevelOrder, WindowLevelsMayBeEqualRuntThresholdsMayNot) {
    RuleBench bench;
    auto& type = bench.node<TriggerType>();
    auto& windowLow = bench.attribute<double>(1150013, 0.0);
    auto& windowHigh = bench.attribute<double>(1150014, 0.0);
    auto& runtLow = bench.attribute<double>(1250302, 0.0);
    auto& runtHigh = bench.attribute<double>(1250301, 0.0);
    auto& typeIn = bench.cr(type);
    auto& windowLowIn = bench.adr(windowLow);
    auto& windowHighIn = bench.adr(windowHigh);
    auto& runtLowIn = bench.adr(runtLow);
    auto& runtHighIn = bench.adr(runtHigh);
    auto checkWindow = [&] { vusdo::checkWindowLevelOrder(typeIn, windowLowIn, windowHighIn); };
    auto checkRunt = [&] { vusdo::checkRuntThresholdOrder(typeIn, runtLowIn, runtHighIn); };

    struct Case {
        TriggerType type;
        double low;
        double high;
        bool windowAccepted;
        bool runtAccepted;
    };
    // Equal levels of 1.0 pass for Window and fail for Runt. A low threshold only 1e-13 above the
    // high one fails for Runt as well, while a NaN on either side is accepted.
    const Case cases[] = {
        {TriggerType::Window, 1.0, 1.0, true, true},
        {TriggerType::Window, 2.0, 1.0, false, true},
        {TriggerType::Runt, 1.0, 1.0, true, false},
        {TriggerType::Runt, 0.5, 1.0, true, true},
        {TriggerType::Runt, 1.0 + 1e-13, 1.0, true, false},
        {TriggerType::Runt, kNaN, 1.0, true, true},
        {TriggerType::Window, 2.0, kNaN, true, true},
        {TriggerType::Edge, 2.0, 1.0, true, true},
    };
    for (const Case& c : cases) {
        type.put(c.type);
        for (auto* low : {&windowLow, &runtLow}) low->setByUser(c.low);
        for (auto* high : {&windowHigh, &runtHigh}) high->setByUser(c.high);
        if (c.windowAccepted) {
            EXPECT_NO_THROW(checkWindow()) << c.low << " " << c.high;
        } else {
            const RaisedError error = captureRaised(checkWindow);
            EXPECT_EQ(error.file, "vusdo/builders/TriggerBuilders");
            EXPECT_EQ(error.line, 100);
            // Just one window case is rejected, so its low level of 2.0 can be written out here.
            // The window error names the low level alone, whereas the runt error names both
            // thresholds.
            EXPECT_THAT(error.entries, ElementsAre(identifierUsage(1150013),
                                                   doubleUsage("kUsageTypeInvalidValue", "2.0")));
        }
        if (c.runtAccepted) {
            EXPECT_NO_THROW(checkRunt()) << c.low << " " << c.high;
        } else {
            const RaisedError error = captureRaised(checkRunt);
            EXPECT_EQ(error.line, 120);
            ASSERT_EQ(error.entries.size(), 4u);
            EXPECT_EQ(error.entries[0], identifierUsage(1250302));
            EXPECT_EQ(error.entries[2], identifierUsage(1250301));
            // The high threshold is 1.0 in both rejected runt cases. The low value, in entry 1,
            // differs between them and is not compared.
            EXPECT_EQ(error.entries[3], doubleUsage("kUsageTypeInvalidValue", "1.0"));
        }
    }
}

// The delay times the rate is cut down to whole clocks, and the time left over becomes the
// residual. At 2.5e8 a delay of 1e-6 gives exactly 250 clocks and nothing left over.
TEST(CoerceTriggerDelay, SplitsTheDelayIntoClocksAndResidual) {
    RuleBench bench;
    auto& delay = bench.attribute<double>(1250015, 0.0);
    auto& clocks = bench.node<unsigned long>(99);
    auto& rate = bench.node<double>(2.5e8);
    auto& residual = bench.node<double>(99.0);
    auto& delayIn = bench.adr(delay);
    auto& clocksOut = bench.cw(clocks);
    auto& rateIn = bench.cr(rate);
    auto& residualOut = bench.cw(residual);
    auto coerce = [&] { vusdo::coerceTriggerDelay(delayIn, clocksOut, rateIn, residualOut); };

    delay.setByUser(1e-6);
    coerce();
    EXPECT_EQ(clocks.value(), 250u);
    EXPECT_EQ(residual.value(), 0.0);

    rate.put(1e9);
    // 1.5e-9 * 1e9 = 1.5 clocks: one whole clock, and half a clock of 1 ns remains as 0.5e-9. The
    // count is rounded down, never to nearest, or the residual would become negative.
    delay.setByUser(1.5e-9);
    coerce();
    EXPECT_EQ(clocks.value(), 1u);
    // A tolerance is needed because the residual comes out of floating-point arithmetic; it is
    // tiny compared with the expected 0.5 ns.
    EXPECT_NEAR(residual.value(), 0.5e-9, 1e-21);

    // The largest clock count accepted here, expressed as a delay at 1e9. A double holds this
    // integer exactly, so the count can be compared without a tolerance.
    const double longest = 2251799813685247.0 / 1e9;
    delay.setByUser(longest);
    coerce();
    EXPECT_EQ(clocks.value(), 2251799813685247u);

    // One delay below zero and one 0.1 percent above the longest; both are stopped by the shared
    // range check.
    for (double rejected : {-1e-9, longest * 1.001}) {
        delay.setByUser(rejected);
        const RaisedError error = captureRaised(coerce);
        EXPECT_EQ(error.file, "vusdo/builders/utilities");
        EXPECT_EQ(error.entries.front(), identifierUsage(1250015));
    }
}

// The whole text has to be a number that fits 32 bits, with an optional sign; spaces, trailing
// letters or a lone sign give 0. The caller therefore cannot tell channel 0 from an unreadable
// source.
TEST(TriggerSourceToChannel, ReadsADecimalChannelNumberOrGivesZero) {
    RuleBench bench;
    auto& source = bench.node<std::string>();
    auto& channel = bench.node<unsigned int>(99);
    auto& sourceIn = bench.cr(source);
    auto& channelOut = bench.cw(channel);

    // A minus sign wraps around modulo 2^32 instead of failing: -1 becomes 4294967295 and
    // -4294967295 becomes 1. The value 4294967296 is one too large and gives 0.
    const std::pair<const char*, unsigned int> cases[] = {
        {"3", 3},
        {"0", 0},
        {"+7", 7},
        {"-1", 4294967295u},
        {"abc", 0},
        {"", 0},
        {"4294967295", 4294967295u},
        {"4294967296", 0},
        {"-4294967295", 1},
        {" 3", 0},
        {"3 ", 0},
        {"-", 0},
        {"1a", 0},
        {"PFI0", 0},
    };
    for (const auto& [text, expected] : cases) {
        source.put(text);
        vusdo::triggerSourceToChannel(sourceIn, channelOut);
        EXPECT_EQ(channel.value(), expected) << '"' << text << '"';
    }
}

TEST(CheckTriggerModifierRecords, AutoTriggeringNeedsASingleRecord) {
    RuleBench bench;
    auto& modifier = bench.attribute<vusdo::TriggerModifier>(1250102, vusdo::TriggerModifier::None);
    auto& records = bench.attribute<long>(1150001, 1);
    // The rule reads the coerced modifier but the desired record count. That is why the test sets
    // the modifier with setCoerced and the records as the user does.
    auto& modifierIn = bench.acr(modifier);
    auto& recordsIn = bench.adr(records);
    auto check = [&] { vusdo::checkTriggerModifierRecords(modifierIn, recordsIn); };

    // Two records are fine as long as the modifier is None, so neither setting is at fault alone.
    records.setByUser(2);
    EXPECT_NO_THROW(check());
    modifier.setCoerced(vusdo::TriggerModifier::AutoTrigger);
    records.setByUser(1);
    EXPECT_NO_THROW(check());

    records.setByUser(2);
    const RaisedError error = captureRaised(check);
    EXPECT_EQ(error.code, kInvalidValue);
    EXPECT_EQ(error.line, 527);
    EXPECT_THAT(
        error.entries,
        ElementsAre(identifierUsage(1250102), enumUsage("kUsageTypeInvalidValue", 2, 1250102),
                    identifierUsage(1150001), int64Usage("kUsageTypeInvalidValue", 2),
                    int32Usage("kUsageTypeMaxValue", 1)));
}

// Calls the rule directly with a numeric condition. The times have no separate reader: the rule
// takes the desired seconds through the same accessors that it uses to write the coerced ones.
class CoerceTimeQualifier : public ::testing::Test {
  protected:
    // The longest time in samples. It is an integer that a double holds exactly, so the
    // conversions in the tests lose nothing.
    static constexpr uint64_t kLongest = 68719476735;

    // The default rate of 1.0 makes one second equal one sample, so the times in the tests can be
    // read as counts.
    void coerce(uint32_t condition, double rate = 1.0) {
        vusdo::coerceTimeQualifier(condition, minimumOut, minimumSamplesOut, maximumOut,
                                   maximumSamplesOut, rate);
    }
    void set(double low, double high) {
        minimum.setByUser(low);
        maximum.setByUser(high);
    }

    RuleBench bench;
    TestAttribute<double>& minimum = bench.attribute<double>(1250501, 0.0);
    TestAttribute<double>& maximum = bench.attribute<double>(1250502, 0.0);
    TestNode<unsigned long>& minimumSamples = bench.node<unsigned long>(99);
    TestNode<unsigned long>& maximumSamples = bench.node<unsigned long>(99);
    midt::AttributeCoercedWriterAccessor<double>& minimumOut = bench.acw(minimum);
    midt::CoercedWriterAccessor<unsigned long>& minimumSamplesOut = bench.cw(minimumSamples);
    midt::AttributeCoercedWriterAccessor<double>& maximumOut = bench.acw(maximum);
    midt::CoercedWriterAccessor<unsigned long>& maximumSamplesOut = bench.cw(maximumSamples);
};

TEST_F(CoerceTimeQualifier, ConditionZeroOnlyClearsTheCounts) {
    set(-5.0, -7.0);
    // The negative times would fail the range check, so condition 0 must return before it. The
    // 11.0 proves that the coerced time is left alone as well.
    minimum.setCoerced(11.0);
    coerce(0);
    EXPECT_EQ(minimumSamples.value(), 0u);
    EXPECT_EQ(maximumSamples.value(), 0u);
    EXPECT_EQ(minimum.coerced(), 11.0);
}

TEST_F(CoerceTimeQualifier, WritesTheCountsOfEachCondition) {
    struct Case {
        uint32_t condition;
        double low;
        double high;
        uint64_t minimumCount;
        uint64_t maximumCount;
        double coercedLow;
        double coercedHigh;
    };
    // Condition 1 counts only the high time, 2 only the low, and 3 and 4 both; an unused count
    // becomes 0. Fractions round up, so 2.5 and 9.2 become 3 and 10. The coerced low time is 3.0
    // even under condition 1, where its count is 0.
    const Case cases[] = {
        {1, 5.0, 10.0, 0, 10, 5.0, 10.0},
        {1, 2.5, 9.2, 0, 10, 3.0, 10.0},
        {2, 3.0, 0.0, 3, 0, 3.0, 0.0},
        {3, 3.0, 4.0, 3, 4, 3.0, 4.0},
        {4, 2.0, 2.0, 2, 2, 2.0, 2.0},
        {4, 0.0, 100.0, 0, 100, 0.0, 100.0},
        {4, 1.0, static_cast<double>(kLongest), 1, kLongest, 1.0, static_cast<double>(kLongest)},
    };
    for (const Case& c : cases) {
        set(c.low, c.high);
        coerce(c.condition);
        EXPECT_EQ(minimumSamples.value(), c.minimumCount) << c.condition;
        EXPECT_EQ(maximumSamples.value(), c.maximumCount) << c.condition;
        EXPECT_EQ(minimum.coerced(), c.coercedLow) << c.condition;
        EXPECT_EQ(maximum.coerced(), c.coercedHigh) << c.condition;
    }

    set(5e-9, 10e-9);
    // At a real rate the same rule scales the times: 5e-9 * 1e9 = 5 and 10e-9 * 1e9 = 10.
    coerce(3, 1e9);
    EXPECT_EQ(minimumSamples.value(), 5u);
    EXPECT_EQ(maximumSamples.value(), 10u);
}

TEST_F(CoerceTimeQualifier, RejectsConditionsItsTimesCannotMeet) {
    const double longest = static_cast<double>(kLongest);
    const double justAbove = longest * (1 + 5e-13);  // within the range check's tolerance
    const std::string minIdentity = identifierUsage(1250501);
    const std::string maxIdentity = identifierUsage(1250502);
    // The longest time and the one just above it, each with the digits that
    // tell it apart.
    auto value = [longest](double seconds) {
        // The relative excess of 5e-13 adds about 0.034 to the longest time, so the message needs
        // more digits to show that the two differ.
        return doubleUsage("kUsageTypeInvalidValue", seconds == 0.0       ? "0.0"
                                                     : seconds == 3.0     ? "3.0"
                                                     : seconds == 4.0     ? "4.0"
                                                     : seconds == longest ? "68.719476735e9"
                                                                          : "68.71947673503436e9");
    };
    struct Case {
        uint32_t condition;
        double low;
        double high;
        int64_t line;
        std::vector<std::string> entries;
    };
    // Condition 1 needs a high time below the longest, 2 a low time above zero, 3 a low strictly
    // below the high, and 4 a low not above the high. Condition 4 also rejects zero together with
    // the longest time, though either limit is accepted with another partner.
    const Case cases[] = {
        {1, 0.0, justAbove, 626, {maxIdentity, value(justAbove)}},
        {3, justAbove, 0.0, 619, {minIdentity, value(justAbove)}},
        {1, 0.0, longest, 637, {maxIdentity, value(longest)}},
        {2, 0.0, 3.0, 649, {minIdentity, value(0.0)}},
        {3, 3.0, 3.0, 663, {minIdentity, value(3.0), maxIdentity, value(3.0)}},
        {4, 4.0, 3.0, 677, {minIdentity, value(4.0), maxIdentity, value(3.0)}},
        {4, 0.0, longest, 686, {minIdentity, value(0.0), maxIdentity, value(longest)}},
    };
    for (const Case& c : cases) {
        set(c.low, c.high);
        // These marker values must survive the error. The rule has to finish its checks before it
        // writes, or a rejected setting would leave half of a new result behind.
        minimumSamples.put(99);
        minimum.setCoerced(-1.0);
        const RaisedError error = captureRaised([&] { coerce(c.condition); });
        EXPECT_EQ(error.code, kInvalidValue);
        EXPECT_EQ(error.file, "vusdo/builders/TriggerBuilders");
        EXPECT_EQ(error.line, c.line);
        EXPECT_EQ(error.entries, c.entries) << c.line;
        EXPECT_EQ(minimumSamples.value(), 99u);
        EXPECT_EQ(minimum.coerced(), -1.0);
    }
}

TEST_F(CoerceTimeQualifier, RangeChecksBothTimesFirst) {
    // The first pair breaks the lower limit with its low time, the second the upper limit with its
    // high time. Condition 7 is unknown, yet the range error appears, so the range checks run
    // before the condition is examined.
    for (const auto& [low, high] : {std::pair{-1.0, 1.0}, std::pair{1.0, 1e12}}) {
        set(low, high);
        const RaisedError error = captureRaised([&] { coerce(7); });
        EXPECT_EQ(error.file, "vusdo/builders/utilities");
        EXPECT_EQ(error.entries.front(), identifierUsage(low < 0 ? 1250501 : 1250502));
    }
}

TEST_F(CoerceTimeQualifier, AnUnknownConditionIsASoftwareFault) {
    set(1.0, 2.0);
    // Both times are in range and in order, so only the condition can fail. An unknown number is
    // reported as an internal fault with a comment, not as an invalid value of an attribute.
    const RaisedError error = captureRaised([&] { coerce(7); });
    EXPECT_EQ(error.code, static_cast<int32_t>(0xBFFA9178u));
    EXPECT_EQ(error.errorConstant, "vumxl::kErrorSoftwareFault");
    EXPECT_EQ(error.line, 693);
    EXPECT_THAT(error.entries,
                ElementsAre(R"({"type":"comment","comment":"Invalid time qualifier condition"})"));
}

}  // namespace

}  // namespace trigger_builders_test
