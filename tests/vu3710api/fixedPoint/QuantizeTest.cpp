#include "fixedPoint/Quantize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace FixedPoint;

namespace {

Format format(bool isSigned, uint8_t wordLength, int16_t integerWordLength) {
    Format f;
    f.set(isSigned, wordLength, integerWordLength);
    return f;
}

struct QuantizeCase {
    double x;
    int32_t mode;
    int64_t bits;
    double represented;
};

// With 14 fraction bits, 1.3 is 21299.2 steps: modes 1 and 2 give 21299 and mode 6 goes up to
// 21300. -1.3 goes down to -21300 in mode 5. Values out of range and infinities stop at -32768 or
// 32767, and NaN gives 0.
const QuantizeCase kQuantizeCases[] = {
    {1.3, 2, 21299, 1.29998779296875},
    {5.0, 2, 32767, 1.99993896484375},
    {-5.0, 2, -32768, -2.0},
    {std::numeric_limits<double>::infinity(), 2, 32767, 1.99993896484375},
    {-std::numeric_limits<double>::infinity(), 2, -32768, -2.0},
    {std::numeric_limits<double>::quiet_NaN(), 2, 0, 0.0},
    {1.3, 1, 21299, 1.29998779296875},
    {1.3, 6, 21300, 1.300048828125},
    {-1.3, 2, -21299, -1.29998779296875},
    {-1.3, 5, -21300, -1.300048828125},
};

}  // namespace

TEST(Quantize, ConvertsIntoARegisterFormatWithSaturation) {
    const Format q2 = format(true, 16, 2);
    for (const QuantizeCase& c : kQuantizeCases) {
        SCOPED_TRACE(testing::Message() << c.x << " mode " << c.mode);
        Value value;
        // 99 lies outside the format's range, so a represented value that was not written would
        // show.
        double represented = 99;
        EXPECT_EQ(quantize(q2, value, represented, c.mode, c.x), c.represented);
        EXPECT_EQ(static_cast<int64_t>(value.bits), c.bits);
        EXPECT_EQ(represented, c.represented);
        EXPECT_EQ(value.format()->wordLength, 16);
        EXPECT_EQ(value.format()->integerWordLength, 2);
        EXPECT_EQ(value.format()->isSigned, 1);
        EXPECT_EQ(toDouble(value), c.represented);
    }
}

// 2 is the index of rounding half up, and 7, 9 and -1 must act the same. The pair 2.5 to 3 and
// -2.5 to -2 sets this apart from ties to even and ties away from zero.
TEST(Quantize, ModeIndicesOutsideTheTableRoundHalfUp) {
    const Format whole = format(true, 8, 8);
    for (int32_t index : {2, 7, 9, -1}) {
        SCOPED_TRACE(index);
        Value value;
        double represented = 0;
        EXPECT_EQ(quantize(whole, value, represented, index, 2.5), 3.0);
        EXPECT_EQ(quantize(whole, value, represented, index, -2.5), -2.0);
    }
    Value value;
    quantizeDefault(whole, value, 2.5);
    EXPECT_EQ(value.bits, 3u);
}

TEST(Quantize, SixtyFourBitWordsAreExact) {
    Value value;
    double represented = 0;
    quantize(format(true, 64, 64), value, represented, 2, std::ldexp(1.0, 63) - 1024);
    EXPECT_EQ(value.bits, (uint64_t{1} << 63) - 1024);
    // 2^64 is one more than the largest 64-bit word, so it saturates to all ones.
    quantize(format(false, 64, 64), value, represented, 2, std::ldexp(1.0, 64));
    EXPECT_EQ(value.bits, ~uint64_t{0});
    EXPECT_EQ(represented, std::ldexp(1.0, 64));  // the nearest double of 2^64 - 1
}

TEST(Quantize, ToDoubleReadsTheWordOfTheFormat) {
    struct Case {
        uint64_t bits;
        Format format;
        double expected;
    };
    // The word length decides which bits count and where the sign sits: 0x8000 in a signed 16-bit
    // format is -32768 / 2^14 = -2, whether or not the upper bits repeat the sign.
    const Case cases[] = {
        {0x10000000, format(true, 32, 5), 2.0},
        {0x8000, format(true, 16, 2), -2.0},                 // the word as a register holds it
        {~uint64_t{0} - 0x7FFF, format(true, 16, 2), -2.0},  // sign-extended
        {0xFFFF, format(false, 16, 16), 65535.0},
        {0x1FFFF, format(false, 16, 16), 65535.0},  // bits above the word do not count
        {~uint64_t{0}, format(false, 64, 0), 1.0},  // 1 - 2^-64 rounds to 1
        {1, format(false, 1, -1073), std::ldexp(1.0, -1074)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Value value;
        value.init(c.bits, c.format);
        EXPECT_EQ(toDouble(value), c.expected);
    }
}

TEST(Quantize, DefaultValueAndFormat) {
    Value value;
    // Starts from a word and format that differ from the defaults, so that each field has to be
    // overwritten.
    value.init(7, format(true, 8, 3));
    value.initDefault();
    EXPECT_EQ(value.bits, 0u);
    EXPECT_EQ(value.format()->isSigned, 0);
    EXPECT_EQ(value.format()->wordLength, 1);
    EXPECT_EQ(value.format()->integerWordLength, 1);
    EXPECT_EQ(toDouble(value), 0.0);
}
