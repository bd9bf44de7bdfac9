/*
 * Checks resize(), which moves a fixed-point number into another word length, integer word length
 * and signedness. The value is first rounded to the weight of the target's lowest bit, and the
 * rounded value is then tested against the target's range, where it is saturated or wrapped. The
 * tests follow that order: rounding modes, carries in full 64-bit words, saturation with and
 * without given bounds, and wrapping. The last test installs a global hook to see which modes and
 * formats are reported, and removes it at its end.
 */
#include "fixedPoint/Resize.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixedPoint/AssertionHook.h"

using namespace FixedPoint;

namespace {

// Rounding of x to whole numbers ({signed, 8, 8}), one column per mode 0 to 6.
struct RoundingCase {
    double x;
    int64_t expected[7];
};

// By column: modes 0 and 3 round to nearest with ties to even, 1 and 5 down, 2 to nearest with
// ties up, 4 toward zero and 6 up. The tiny values lie far below the target's lowest bit, yet they
// must still move modes 1, 5 and 6 by a whole step: -2^-1074 gives -1 in mode 1.
const RoundingCase kRoundingCases[] = {
    {2.5, {2, 2, 3, 2, 2, 2, 3}},
    {-2.5, {-2, -3, -2, -2, -2, -3, -2}},
    {3.5, {4, 3, 4, 4, 3, 3, 4}},
    {-3.5, {-4, -4, -3, -4, -3, -4, -3}},
    {2.25, {2, 2, 2, 2, 2, 2, 3}},
    {-2.75, {-3, -3, -3, -3, -2, -3, -2}},
    {std::ldexp(1.0, -100), {0, 0, 0, 0, 0, 0, 1}},
    {-std::ldexp(1.0, -100), {0, -1, 0, 0, 0, -1, 0}},
    {std::ldexp(1.0, -1074), {0, 0, 0, 0, 0, 0, 1}},
    {-std::ldexp(1.0, -1074), {0, -1, 0, 0, 0, -1, 0}},
    {0.5, {0, 0, 1, 0, 0, 0, 1}},
    {-0.5, {0, -1, 0, 0, 0, -1, 0}},
    {7.0, {7, 7, 7, 7, 7, 7, 7}},
};

}  // namespace

TEST(Resize, QuantizationModesRoundDroppedBits) {
    for (const RoundingCase& c : kRoundingCases) {
        for (int32_t mode = 0; mode <= 6; ++mode) {
            SCOPED_TRACE(testing::Message() << c.x << " mode " << mode);
            const FXP result = resize(FXP(c.x), 8, 8, true, kSaturate, mode);
            EXPECT_EQ(result.signedBits(), c.expected[mode]);
            EXPECT_EQ(result.wordLength(), 8);
            EXPECT_EQ(result.integerWordLength(), 8);
        }
    }
}

// Halving the all-ones word gives 2^63 - 0.5, which rounds up to 2^63. Adding the rounding step to
// the source word before the shift would overflow 64 bits and lose the carry.
TEST(Resize, RoundingSixtyFourBitWordsCarriesWithoutOverflow) {
    const FXP allOnes(~uint64_t{0}, 64, 0, false);  // 1 - 2^-64
    EXPECT_EQ(resize(allOnes, 64, 1, false, kSaturate, kRoundHalfUp).bits(), uint64_t{1} << 63);
    EXPECT_EQ(resize(allOnes, 64, 1, false, kSaturate, kRoundTowardPosInf).bits(),
              uint64_t{1} << 63);
    EXPECT_EQ(resize(allOnes, 64, 1, false, kSaturate, kTruncate).bits(), (uint64_t{1} << 63) - 1);

    const FXP largest = FXP::maxValue(64, 64, true);  // 2^63 - 1, halved: a tie
    EXPECT_EQ(resize(largest, 64, 65, true, kSaturate, kRoundHalfUp).signedBits(),
              int64_t{1} << 62);
    // The tie lies between 2^62 - 1 and 2^62; the even one is 2^62.
    EXPECT_EQ(resize(largest, 64, 65, true, kSaturate, kConvergent).signedBits(), int64_t{1} << 62);
    const FXP smallest = FXP::minValue(64, 64, true);
    EXPECT_EQ(resize(smallest, 64, 65, true, kSaturate, kRoundTowardPosInf).signedBits(),
              -(int64_t{1} << 62));

    // Overflow is judged after rounding: 2 - 2^-16 rounds up to 2, beyond the
    // largest {signed, 16, 2} value, but truncates to that largest value.
    bool overflowed = false;
    // In steps of 2^-14 the value is 32767.75. Both modes end at 32767, so the overflow flag alone
    // shows that one was saturated and the other was not.
    const FXP nearlyTwo(2.0 - std::ldexp(1.0, -16));
    EXPECT_EQ(resize(nearlyTwo, 16, 2, true, kSaturate, kRoundHalfUp, nullptr, nullptr, &overflowed)
                  .signedBits(),
              32767);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(resize(nearlyTwo, 16, 2, true, kSaturate, kTruncate, nullptr, nullptr, &overflowed)
                  .signedBits(),
              32767);
    EXPECT_FALSE(overflowed);
}

TEST(Resize, SaturationComparesExactlyEvenForSixtyFourBitWords) {
    // The flag is reused by the calls below and must be written by each of them, with false as
    // well as true.
    bool overflowed = false;
    // 2^63 and 2^63 - 1 are the same double, but only one fits a signed word.
    FXP result = resize(FXP(std::ldexp(1.0, 63)), 64, 64, true, kSaturate, kRoundHalfUp, nullptr,
                        nullptr, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.signedBits(), std::numeric_limits<int64_t>::max());

    result = resize(FXP(std::ldexp(1.0, 63) - 1024), 64, 64, true, kSaturate, kRoundHalfUp, nullptr,
                    nullptr, &overflowed);
    EXPECT_FALSE(overflowed);
    EXPECT_EQ(result.signedBits(), std::numeric_limits<int64_t>::max() - 1023);

    // An unsigned target has 0 as its lower limit, so a negative value saturates there.
    result = resize(FXP(-1.0), 8, 8, false, kSaturate, kRoundHalfUp, nullptr, nullptr, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.bits(), 0u);

    result = resize(FXP(std::numeric_limits<double>::infinity()), 16, 2, true, kSaturate,
                    kRoundHalfUp, nullptr, nullptr, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.signedBits(), 32767);
}

TEST(Resize, SaturationUsesTheGivenBoundsWithinTheTargetRange) {
    const FXP upper(3.3);
    const FXP lower(-1.1);
    bool overflowed = false;
    // Upper bound converted toward -inf, lower toward +inf, on a 2^-8 grid.
    FXP result =
        resize(FXP(5.0), 16, 8, true, kSaturate, kRoundHalfUp, &lower, &upper, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.signedBits(), 844);  // floor(3.3 * 256)
    result = resize(FXP(-5.0), 16, 8, true, kSaturate, kRoundHalfUp, &lower, &upper, &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.signedBits(), -281);  // ceil(-1.1 * 256)
    result = resize(FXP(2.0), 16, 8, true, kSaturate, kRoundHalfUp, &lower, &upper, &overflowed);
    EXPECT_FALSE(overflowed);
    EXPECT_EQ(result.signedBits(), 512);

    // Bounds wider than the target's range never let a value out of the word.
    const FXP wideUpper(1000.0);
    // With bounds of -1000 and 1000, the value 500 lies within the bounds but not within 8 signed
    // bits, so the word's own limits -128 and 127 apply.
    const FXP wideLower(-1000.0);
    result = resize(FXP(500.0), 8, 8, true, kSaturate, kRoundHalfUp, &wideLower, &wideUpper,
                    &overflowed);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(result.signedBits(), 127);
    result = resize(FXP(-500.0), 8, 8, true, kSaturate, kRoundHalfUp, &wideLower, &wideUpper,
                    &overflowed);
    EXPECT_EQ(result.signedBits(), -128);
}

namespace {

struct WrapCase {
    double x;
    int32_t wordLength;
    bool isSigned;
    int64_t expected;
    bool overflowed;
};

// Wrapping keeps the value modulo 2^wordLength: 300 - 256 = 44, 200 - 256 = -56 and -129 + 256 =
// 127. Overflow is reported when the rounded value does not fit the target, so 2^63 yields the
// same bits for both signednesses but overflows just the signed one. The unsigned case expects
// INT64_MIN because the test reads the word through signedBits().
const WrapCase kWrapCases[] = {
    {300, 8, false, 44, true},
    {255, 8, false, 255, false},
    {200, 8, true, -56, true},
    {100, 8, true, 100, false},
    {-128, 8, true, -128, false},
    {-129, 8, true, 127, true},
    {-1, 8, false, 255, true},
    {128, 8, false, 128, false},
    {std::ldexp(1.0, 20), 8, false, 0, true},  // every bit lies above the word
    {std::ldexp(1.0, 100), 64, true, 0, true},
    {std::ldexp(1.0, 63), 64, false, INT64_MIN, false},
    {std::ldexp(1.0, 63), 64, true, INT64_MIN, true},
    {-std::ldexp(1.0, 63), 64, true, INT64_MIN, false},
    {0.0, 8, false, 0, false},
    {2.5, 8, true, 3, false},  // rounds first, half up
};

}  // namespace

TEST(Resize, WrapKeepsTheLowBitsAndReportsLostHighBits) {
    for (const WrapCase& c : kWrapCases) {
        SCOPED_TRACE(testing::Message()
                     << c.x << " into " << c.wordLength << (c.isSigned ? " signed" : " unsigned"));
        // Starts as the opposite of the expected flag, so a call that left it unwritten would
        // fail.
        bool overflowed = !c.overflowed;
        // Equal word and integer word lengths give the lowest bit the weight 1, so the bits are
        // the whole number itself.
        const FXP result = resize(FXP(c.x), c.wordLength, c.wordLength, c.isSigned, kWrap,
                                  kRoundHalfUp, nullptr, nullptr, &overflowed);
        EXPECT_EQ(result.signedBits(), c.expected);
        EXPECT_EQ(overflowed, c.overflowed);
    }
}

TEST(Resize, KeepsFinerValuesExactWhenMovingToACoarserWeight) {
    // Source bits coarser than the target's: only shifted.
    const FXP four(4.0);  // {unsigned, 1, 3}
    // The source's lowest bit weighs 2^(3 - 1) = 4 and the target's 2^(4 - 16) = 2^-12, so the
    // word 1 moves left by 14 places and no bits are dropped.
    const FXP result = resize(four, 16, 4, false, kSaturate, kShouldntQuantize);
    EXPECT_EQ(result.bits(), 4u << 12);
    EXPECT_EQ(result.toDouble(), 4.0);
}

namespace {

std::vector<int> g_lines;
void recordLine(const char*, int line, const char*, const char*) {
    g_lines.push_back(line);
}

// Swapping hands over the lines and leaves the global list empty, so each check sees the reports
// made since the previous one.
std::vector<int> takeLines() {
    std::vector<int> lines;
    lines.swap(g_lines);
    return lines;
}

}  // namespace

// Reports do not stop the operation: each call still returns a usable result, and the position
// shows which check was reached.
TEST(Resize, UnexpectedModesReachTheAssertionHook) {
    FixedPoint::setAssertionHook(recordLine);

    // Nothing reported for expected behaviour.
    resize(FXP(2.0), 8, 8, true, kShouldntOverflow, kShouldntQuantize);
    resize(FXP(0.0), 8, 8, true, kShouldntOverflow, kShouldntQuantize);
    EXPECT_EQ(takeLines(), std::vector<int>{});

    // Mode 0 that drops bits still rounds to nearest, ties to even.
    EXPECT_EQ(resize(FXP(2.5), 8, 8, true, kSaturate, kShouldntQuantize).signedBits(), 2);
    EXPECT_EQ(takeLines(), std::vector<int>{988});

    // The overflow is reported, and the value is then saturated as usual.
    EXPECT_EQ(resize(FXP(500.0), 8, 8, true, kShouldntOverflow, kTruncate).signedBits(), 127);
    EXPECT_EQ(takeLines(), std::vector<int>{1124});

    bool overflowed = false;
    // Overflow mode 3 is reported at a different position and also ends in saturation, with the
    // flag set.
    EXPECT_EQ(
        resize(FXP(500.0), 8, 8, true, 3, kTruncate, nullptr, nullptr, &overflowed).signedBits(),
        127);
    EXPECT_TRUE(overflowed);
    EXPECT_EQ(takeLines(), std::vector<int>{1139});

    // Quantization mode 7 is reported and rounds half up, so 2.5 gives 3.
    EXPECT_EQ(resize(FXP(2.5), 8, 8, true, kSaturate, 7).signedBits(), 3);
    EXPECT_EQ(takeLines(), std::vector<int>{1053});

    // A target word length outside 1 to 64 is reported and brought into range.
    const FXP wide = resize(FXP(1.0), 70, 70, false, kSaturate, kRoundHalfUp);
    EXPECT_EQ(wide.wordLength(), 64);
    EXPECT_EQ(wide.toDouble(), 1.0);
    EXPECT_EQ(takeLines(), std::vector<int>{1202});

    FixedPoint::setAssertionHook(nullptr);
}
