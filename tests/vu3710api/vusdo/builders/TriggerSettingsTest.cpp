// Trigger setting rules: source kinds and route terminals, DAC overrides,
// high-resolution triggering, hysteresis, minimum holdoff, auto-trigger waits
// and connector alignment delay.
#include "vusdo/builders/TriggerSettings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <boost/numeric/conversion/converter_policies.hpp>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using vusdo::TriggerType;

// Runs the trigger rule functions one at a time against nodes and attributes held by a RuleBench.
// Each test binds its accessors once, then changes the values behind them and calls the rule
// directly, so one set of accessors serves a whole table of cases. Results are read back from an
// output node, from an attribute's coerced value, or from both where a rule also reports what is
// in effect. Several outputs start with a value that no case expects, so a rule that wrote nothing
// would fail.
TEST(TriggerSourceKind, MapsTheSourceTextToAKindAndARouteTerminal) {
    RuleBench bench;
    auto& source = bench.attribute<std::string>(1150122, "");
    auto& kind = bench.node<TriggerType>();
    auto& terminal = bench.node<std::string>("stale");
    auto& sourceIn = bench.adr(source);
    auto& kindOut = bench.cw(kind);
    auto& sourceText = bench.cr<std::string>(source);
    auto& kindIn = bench.cr(kind);
    auto& terminalOut = bench.cw(terminal);

    struct Case {
        const char* source;
        TriggerType kind;
        const char* terminal;
    };
    // Text that matches no known name is taken as a digital terminal, and the match is
    // case-sensitive: VAL_IMMEDIATE gives Immediate with an empty terminal, while val_immediate
    // gives Digital and is itself passed on as the terminal.
    const Case cases[] = {
        {"", TriggerType::Immediate, ""},
        {"VAL_IMMEDIATE", TriggerType::Immediate, ""},
        {"VAL_NO_SOURCE", TriggerType::Immediate, ""},
        {"VAL_SW_TRIG_FUNC", TriggerType::Software, ""},
        {"PFI0", TriggerType::Digital, "PFI0"},
        {"val_immediate", TriggerType::Digital, "val_immediate"},
    };
    for (const Case& c : cases) {
        source.setByUser(c.source);
        // The desired text counts, whatever the coerced value says.
        source.setCoerced(c.source);
        // The kind has to be mapped first because the terminal rule reads it. With the calls
        // swapped, the terminal would be chosen from the kind of the previous case.
        vusdo::mapTriggerSourceToKind(sourceIn, kindOut);
        vusdo::selectRouteSourceTerminal(sourceText, kindIn, terminalOut);
        EXPECT_EQ(kind.value(), c.kind) << '"' << c.source << '"';
        EXPECT_EQ(terminal.value(), c.terminal) << '"' << c.source << '"';
    }
    source.setByUser("VAL_SW_TRIG_FUNC");
    // On its own PFI1 would map to Digital, so the Software result shows that the kind follows the
    // desired text.
    source.setCoerced("PFI1");
    vusdo::mapTriggerSourceToKind(sourceIn, kindOut);
    EXPECT_EQ(kind.value(), TriggerType::Software);
}

TEST(ApplyTriggerDacOverride, AUserSetDacValueReplacesTheComputedLevel) {
    RuleBench bench;
    auto& dac = bench.attribute<int>(1150105, 0);
    auto& computed = bench.node<int>(1234);
    auto& level = bench.node<int>();
    auto& dacIo = bench.acw(dac);
    auto& computedIn = bench.cr(computed);
    auto& levelOut = bench.cw(level);
    auto apply = [&] { vusdo::applyTriggerDacOverride(dacIo, computedIn, levelOut); };

    // With no user value the computed 1234 becomes the level and is also written back as the
    // attribute's coerced value, so a reader of the attribute sees the DAC value in use.
    apply();
    EXPECT_EQ(level.value(), 1234);
    EXPECT_EQ(dac.coerced(), 1234);

    dac.setByUser(100);
    // The 7 is a marker. It must survive apply(), because the rule leaves the coerced value alone
    // once the user has set the DAC; the level takes the desired 100.
    dac.setCoerced(7);
    apply();
    EXPECT_EQ(level.value(), 100);
    EXPECT_EQ(dac.coerced(), 7);

    // Dropping the user's value makes the rule follow the computed level again, here a new 555,
    // and resume writing the coerced value.
    dac.reset();
    computed.put(555);
    apply();
    EXPECT_EQ(level.value(), 555);
    EXPECT_EQ(dac.coerced(), 555);
}

TEST(ComputeHighResolutionTrigger, OnlyAnalogTriggerTypesUseTheTdc) {
    RuleBench bench;
    auto& tdc = bench.attribute<bool>(1150110, false);
    auto& type = bench.node<TriggerType>();
    auto& highResolution = bench.node<bool>();
    auto& tdcIo = bench.acw(tdc);
    auto& typeIn = bench.cr(type);
    auto& out = bench.cw(highResolution);

    // The flag says whether the type may use high resolution. Type 1002 with the setting on gives
    // false in the node and in the attribute's coerced value, although the user asked for true.
    const std::pair<int, bool> types[] = {{1, true},     {1001, true}, {1003, true}, {4, true},
                                          {2, true},     {3, true},    {6, false},   {5, false},
                                          {1002, false}, {1004, false}};
    for (bool enabled : {true, false}) {
        tdc.setByUser(enabled);
        for (const auto& [value, allowed] : types) {
            type.put(static_cast<TriggerType>(value));
            vusdo::computeHighResolutionTrigger(tdcIo, typeIn, out);
            EXPECT_EQ(highResolution.value(), enabled && allowed) << value;
            EXPECT_EQ(tdc.coerced(), enabled && allowed) << value;
        }
    }
}

TEST(ComputeTriggerHysteresis, UsesAFractionOfTheRangeOrTheUsersHysteresis) {
    RuleBench bench;
    auto& type = bench.node<TriggerType>();
    auto& range = bench.node<vusdo::Interval>({-2.0, 2.0});
    auto& hysteresis = bench.attribute<double>(1150006, 0.3);
    auto& inUse = bench.node<double>(-1.0);
    auto& fraction = bench.node<double>(0.01);
    auto& typeIn = bench.cr(type);
    auto& rangeIn = bench.cr(range);
    auto& hysteresisIn = bench.adr(hysteresis);
    auto& out = bench.cw(inUse);
    auto& fractionIn = bench.cr(fraction);

    // Types 1, 2 and 4 ignore the user's hysteresis and take the fraction of the range's width:
    // 0.01 * (2.0 - -2.0) = 0.04. The other types listed take the attribute's 0.3, which is its
    // default here since no user value is set.
    const std::pair<int, double> cases[] = {{1, 0.04}, {2, 0.04},   {4, 0.04}, {1001, 0.3},
                                            {3, 0.3},  {1003, 0.3}, {6, 0.3}};
    for (const auto& [value, expected] : cases) {
        type.put(static_cast<TriggerType>(value));
        vusdo::computeTriggerHysteresis(typeIn, rangeIn, hysteresisIn, out, fractionIn);
        EXPECT_DOUBLE_EQ(inUse.value(), expected) << value;
    }
}

TEST(ComputeMinimumRefToRefHoldoff, HighResolutionWaitsForTheRearmTime) {
    RuleBench bench;
    auto& highResolution = bench.node<bool>();
    auto& rate = bench.node<double>(2.5e8);
    auto& rearm = bench.node<unsigned int>(100);
    auto& minimum = bench.node<unsigned int>(40);
    auto& holdoff = bench.node<double>();
    auto& highIn = bench.cr(highResolution);
    auto& rateIn = bench.cr(rate);
    auto& rearmIn = bench.cr(rearm);
    auto& minimumIn = bench.cr(minimum);
    auto& out = bench.cw(holdoff);

    struct Case {
        bool highResolution;
        unsigned int rearm;
        double holdoff;
    };
    // High resolution takes the larger of the two clock counts. A rearm of 100 beats the minimum
    // of 40 and gives 100 / 2.5e8 = 400 ns, while a rearm of 10 falls back to 40 clocks, 160 ns.
    // Without high resolution the rearm count has no effect.
    const Case cases[] = {
        {false, 100, 40 / 2.5e8}, {true, 100, 100 / 2.5e8}, {true, 10, 40 / 2.5e8}};
    for (const Case& c : cases) {
        highResolution.put(c.highResolution);
        rearm.put(c.rearm);
        vusdo::computeMinimumRefToRefHoldoff(highIn, rateIn, rearmIn, minimumIn, out);
        EXPECT_EQ(holdoff.value(), c.holdoff);
    }
}

TEST(ComputeAutoTriggerWaits, RoundsUpToClocksAndRefusesWhatExceeds32Bits) {
    RuleBench bench;
    auto& rate = bench.node<double>(2.5e8);
    auto& longWait = bench.node<double>(5.0);
    auto& shortWait = bench.node<double>(1e-8 / 3);
    auto& longClocks = bench.node<unsigned int>(9);
    auto& shortClocks = bench.node<unsigned int>(9);
    auto& rateIn = bench.cr(rate);
    auto& longIn = bench.cr(longWait);
    auto& shortIn = bench.cr(shortWait);
    auto& longOut = bench.cw(longClocks);
    auto& shortOut = bench.cw(shortClocks);
    auto compute = [&] {
        vusdo::computeAutoTriggerWaits(rateIn, longIn, shortIn, longOut, shortOut);
    };

    // The long wait is exact: 5.0 s * 2.5e8 = 1250000000 clocks. The short one is about 0.83 of a
    // clock and rounds up to 1, so a short nonzero wait doesn't become 0.
    compute();
    EXPECT_EQ(longClocks.value(), 1250000000u);
    EXPECT_EQ(shortClocks.value(), 1u);

    // 20 s is 5e9 clocks: refused rather than wrapped. The long wait is
    // written first, so a failing short wait leaves it written.
    shortWait.put(20.0);
    // The long wait changes along with the failing short one so that its write shows: 1.0 s gives
    // 250000000, while the short count keeps the 1 from the earlier call.
    longWait.put(1.0);
    EXPECT_THROW(compute(), boost::numeric::positive_overflow);
    EXPECT_EQ(longClocks.value(), 250000000u);
    EXPECT_EQ(shortClocks.value(), 1u);

    longWait.put(20.0);
    shortWait.put(0.0);
    EXPECT_THROW(compute(), boost::numeric::positive_overflow);
    // At 2.5e8 Hz this is -1 clock, which an unsigned count can't hold, so a negative wait is
    // refused instead of turning into a huge one.
    longWait.put(-4e-9);
    EXPECT_THROW(compute(), boost::numeric::negative_overflow);
}

TEST(ComputeConnectorAlignmentDelay, AddsTheDelaysAndThePipelineTime) {
    RuleBench bench;
    auto& connector = bench.node<double>(1e-9);
    auto& stages = bench.node<unsigned int>(5);
    auto& rate = bench.node<double>(2.5e8);
    auto& bandwidth = bench.node<double>(2e-9);
    auto& delay = bench.attribute<double>(1150120, 0.0);
    auto& connectorIn = bench.cr(connector);
    auto& stagesIn = bench.cr(stages);
    auto& rateIn = bench.cr(rate);
    auto& bandwidthIn = bench.cr(bandwidth);
    auto& delayOut = bench.acw(delay);

    delay.setByUser(1.0);  // not consulted
    vusdo::computeConnectorAlignmentDelay(connectorIn, stagesIn, rateIn, bandwidthIn, delayOut);
    // The sum is 1 ns + 2 ns + 5 stages at 4 ns, so 23 ns. The comparison is exact, so adding the
    // terms in another order could differ in the last bit.
    EXPECT_EQ(delay.coerced(), 1e-9 + 2e-9 + 5 / 2.5e8);
}

}  // namespace
