// The analog trigger level builder: left-aligned threshold codes of each
// trigger type and the realised voltages shown as coerced values.
#include "vusdo/builders/AnalogTriggerLevelBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "vu3710api/vusdo/builders/RuleTesting.h"

namespace {

using namespace builders_test;
using vusdo::TriggerSlope;
using vusdo::TriggerType;

// The left-aligned code of a 14-bit word.
int32_t code14(int32_t word) {
    // Keeps the low 14 bits and moves them to the top of the 32-bit word. The detour through
    // uint32_t keeps the shift of a negative word well defined: -4096 becomes 0x3000 after the
    // mask and 0xC0000000 after the shift.
    return static_cast<int32_t>((static_cast<uint32_t>(word) & 0x3FFFu) << 18);
}

// With the default range of -1 V to 1 V and 14 bits, one volt is 8192 steps, which is the divisor
// in the expected voltages. The references bind to nodes made by the bench, so the bench has to
// come first and the builder last.
class AnalogTriggerLevelBuilderTest : public ::testing::Test {
  protected:
    RuleBench bench;
    TestNode<TriggerType>& type = bench.node<TriggerType>(TriggerType::Edge);
    TestNode<TriggerSlope>& slope = bench.node<TriggerSlope>(TriggerSlope::Positive);
    TestNode<double>& hysteresis = bench.node<double>(0.1);
    TestNode<vusdo::Interval>& range = bench.node<vusdo::Interval>({-1.0, 1.0});
    TestNode<unsigned int>& bits = bench.node<unsigned int>(14);
    TestAttribute<double>& level = bench.attribute<double>(1250017, 0.5);
    TestAttribute<double>& hysteresisAttribute = bench.attribute<double>(1150006, 0.1);
    TestAttribute<double>& windowLow = bench.attribute<double>(1150013, -0.25);
    TestAttribute<double>& windowHigh = bench.attribute<double>(1150014, 0.75);
    TestAttribute<double>& runtLow = bench.attribute<double>(1250302, -0.4);
    TestAttribute<double>& runtHigh = bench.attribute<double>(1250301, 0.4);
    // Both codes start at -1, whose low bits are set. No left-aligned 14-bit code can equal it, so
    // a code that was not written can't pass for a result.
    TestNode<int>& lowCode = bench.node<int>(-1);
    TestNode<int>& highCode = bench.node<int>(-1);
    vusdo::AnalogTriggerLevelBuilder builder{
        bench.root,
        {type, slope, hysteresis, range, bits, level, hysteresisAttribute, windowLow, windowHigh,
         runtLow, runtHigh, lowCode, highCode}};
};

TEST_F(AnalogTriggerLevelBuilderTest, AnEdgeTriggerSpansTheHysteresisBelowOrAboveTheLevel) {
    EXPECT_EQ(builder.getName(), "Analog Trigger Level Builder");
    builder.resolve();
    EXPECT_EQ(highCode.value(), code14(4096));  // 0.5 V
    EXPECT_EQ(lowCode.value(), code14(3276));   // 0.4 V, rounded toward zero
    EXPECT_EQ(level.coerced(), 0.5);
    // The coerced hysteresis is the distance between the two codes, not the requested 0.1 V: 4096
    // - 3276 = 820 steps.
    EXPECT_EQ(hysteresisAttribute.coerced(), 820.0 / 8192);

    // A negative slope puts the band above the level: the level is now the low code, and 0.6 V
    // gives 4915.2, cut to 4915. The band is therefore 819 steps wide instead of 820.
    slope.put(TriggerSlope::Negative);
    builder.resolve();
    EXPECT_EQ(highCode.value(), code14(4915));  // 0.6 V
    EXPECT_EQ(lowCode.value(), code14(4096));
    EXPECT_EQ(level.coerced(), 0.5);
    EXPECT_EQ(hysteresisAttribute.coerced(), 819.0 / 8192);

    type.put(TriggerType::Hysteresis);
    slope.put(TriggerSlope::Positive);
    // A negative level shows the direction of rounding: -0.6 V is -4915.2 steps and becomes -4915,
    // toward zero, where rounding down would give -4916.
    level.setByUser(-0.5);
    builder.resolve();
    EXPECT_EQ(highCode.value(), code14(-4096));
    EXPECT_EQ(lowCode.value(), code14(-4915));
    EXPECT_EQ(level.coerced(), -0.5);
    EXPECT_EQ(hysteresisAttribute.coerced(), 819.0 / 8192);
}

// Width and glitch use the level for both codes (0.25 V is 2048), runt and window use their own
// pairs, and the last two types give zero codes. The voltages checked after the loop must still
// stand although the last case was a type without thresholds.
TEST_F(AnalogTriggerLevelBuilderTest, EachTriggerTypeQuantizesItsOwnThresholds) {
    struct Case {
        TriggerType type;
        int32_t low;
        int32_t high;
    };
    const Case cases[] = {
        {TriggerType::Width, code14(2048), code14(2048)},
        {TriggerType::Glitch, code14(2048), code14(2048)},
        {TriggerType::Runt, code14(-3276), code14(3276)},
        {TriggerType::Window, code14(-2048), code14(6144)},
        {TriggerType::Immediate, 0, 0},
        {TriggerType::Digital, 0, 0},
    };
    level.setByUser(0.25);
    for (const Case& c : cases) {
        type.put(c.type);
        // A value no case expects, so that the zero hysteresis must have been written by this very
        // resolve.
        hysteresisAttribute.setCoerced(9.0);
        builder.resolve();
        EXPECT_EQ(lowCode.value(), c.low) << static_cast<int>(c.type);
        EXPECT_EQ(highCode.value(), c.high) << static_cast<int>(c.type);
        EXPECT_EQ(hysteresisAttribute.coerced(), 0.0);
    }
    EXPECT_EQ(level.coerced(), 0.25);
    EXPECT_EQ(runtLow.coerced(), -3276.0 / 8192);
    EXPECT_EQ(runtHigh.coerced(), 3276.0 / 8192);
    EXPECT_EQ(windowLow.coerced(), -0.25);
    EXPECT_EQ(windowHigh.coerced(), 0.75);
}

TEST_F(AnalogTriggerLevelBuilderTest, QuantizesWithinTheActualRangeAndSaturates) {
    // Codes count from the middle of the range: for 0 V to 2 V that is 1 V, so 1.5 V is half of
    // the upper side, 4096. A level of 5 V stops at 8191, the largest 14-bit code, and the
    // reported voltage is that of the clipped code.
    range.put({0.0, 2.0});
    auto quantized = builder.quantizeTriggerLevel(1.5);
    EXPECT_EQ(quantized.code, code14(4096));
    EXPECT_EQ(quantized.volts, 1.5);

    quantized = builder.quantizeTriggerLevel(5.0);
    EXPECT_EQ(quantized.code, code14(8191));
    EXPECT_EQ(quantized.volts, 1.0 + 8191.0 / 8192);

    // With 8 bits the lowest code is -128, which fills the top byte as 0x80. Left alignment thus
    // gives the bottom of the range the same 32-bit code at either width.
    bits.put(8);
    range.put({-1.0, 1.0});
    quantized = builder.quantizeTriggerLevel(-1.0);
    EXPECT_EQ(quantized.code, static_cast<int32_t>(0x80000000u));
    EXPECT_EQ(quantized.volts, -1.0);
}

}  // namespace
