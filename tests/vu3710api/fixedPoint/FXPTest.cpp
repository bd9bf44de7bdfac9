/*
 * Checks FXP, a binary fixed-point number whose value is its bits times 2^(integerWordLength -
 * wordLength). The tests go from doubles to words and back, then to the limits of a format and to
 * comparisons across formats, where the expected results are exact even where a double could not
 * hold them. The last test installs a global hook, collects the reports that constructors make
 * about bad formats or words that do not fit, and removes the hook again.
 */
#include "fixedPoint/FXP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "fixedPoint/AssertionHook.h"

using FixedPoint::FXP;

namespace {

struct FromDoubleCase {
    double x;
    bool isSigned;
    int32_t wordLength, integerWordLength;
    uint64_t bits;
};

// -0.75 is -3 * 2^(1 - 3), and negative bits are sign-extended to 64. The smallest subnormal is 1
// * 2^(-1073 - 1). NaN becomes an unsigned zero and -0.0 loses its sign. Infinities have no
// fixed-point form, so they become the extreme word of a 64-bit format with the huge integer word
// length 32767.
const FromDoubleCase kFromDoubleCases[] = {
    {0.75, false, 2, 0, 3},
    {-0.5, true, 1, 0, ~uint64_t{0}},
    {-0.75, true, 3, 1, uint64_t{0} - 3},
    {1.0, false, 1, 1, 1},
    {-1.0, true, 1, 1, ~uint64_t{0}},
    {5.0, false, 3, 3, 5},
    {0.0, true, 1, 1, 0},
    {-0.0, true, 1, 1, 0},
    {std::numeric_limits<double>::quiet_NaN(), false, 1, 1, 0},
    {std::numeric_limits<double>::infinity(), false, 64, 32767, ~uint64_t{0}},
    {-std::numeric_limits<double>::infinity(), true, 64, 32767, uint64_t{1} << 63},
    {std::numeric_limits<double>::denorm_min(), false, 1, -1073, 1},
    {std::numeric_limits<double>::max(), false, 53, 1024, (uint64_t{1} << 53) - 1},
};

}  // namespace

TEST(FXP, ConvertsDoublesExactlyWithTheShortestWord) {
    for (const FromDoubleCase& c : kFromDoubleCases) {
        SCOPED_TRACE(c.x);
        const FXP value(c.x);
        EXPECT_EQ(value.isSigned(), c.isSigned);
        EXPECT_EQ(value.wordLength(), c.wordLength);
        EXPECT_EQ(value.integerWordLength(), c.integerWordLength);
        EXPECT_EQ(value.bits(), c.bits);
    }
}

TEST(FXP, DoublesSurviveTheRoundTrip) {
    const double values[] = {1.3,
                             -1.3,
                             0.1,
                             -123456.789,
                             std::ldexp(1.0, -1074),
                             -std::ldexp(3.0, -1074),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             std::ldexp(1.0, 63) - 1024,
                             std::nextafter(1.0, 2.0),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::infinity()};
    for (double x : values) {
        SCOPED_TRACE(x);
        EXPECT_EQ(FXP(x).toDouble(), x);
    }
}

TEST(FXP, ToDoubleRoundsOnceToTheNearestDouble) {
    // 2^63 + 1025: half way is 2^63 + 1024, so it rounds up to 2^63 + 2048.
    EXPECT_EQ(FXP((uint64_t{1} << 63) + 1025, 64, 64, false).toDouble(),
              std::ldexp(1.0, 63) + 2048);
    // 2.5 + 2^-61 units of the smallest subnormal round to 3 units; rounding
    // the word to a double first would lose the 2^-61 and round the tie to 2.
    const uint64_t bits = (uint64_t{1} << 62) + (uint64_t{1} << 60) + 1;
    // The integer word length 63 - 61 - 1074 gives the lowest bit the weight 2^(-61 - 1074), so
    // bit 61 of the word stands for one smallest subnormal.
    EXPECT_EQ(FXP(bits, 63, 63 - 61 - 1074, false).toDouble(), std::ldexp(3.0, -1074));
    EXPECT_EQ(FXP(0x10000000, 32, 5, true).toDouble(), 2.0);
    EXPECT_EQ(FXP(uint64_t{0} - 3, 8, 2, true).toDouble(), -3.0 / 64);
    // Very large or very small weights: zero stays zero, others go to inf or 0.
    EXPECT_EQ(FXP(0, 1, 30000, false).toDouble(), 0.0);
    // The value is 2^(1030 - 1) = 2^1029, above the range of a double, which ends just below
    // 2^1024.
    EXPECT_EQ(FXP(1, 1, 1030, false).toDouble(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(FXP(~uint64_t{0}, 64, -30000, true).toDouble(), -0.0);
}

// A signed word reaches one step further down than up: with 16 bits, 2 of them integer, the range
// is -32768 / 2^14 = -2 to 32767 / 2^14 = 1.99993896484375. A signed word of one bit holds just -1
// and 0.
TEST(FXP, FormatLimits) {
    EXPECT_EQ(FXP::maxValue(16, 2, true).toDouble(), 1.99993896484375);
    EXPECT_EQ(FXP::minValue(16, 2, true).toDouble(), -2.0);
    EXPECT_EQ(FXP::minValue(16, 2, false).toDouble(), 0.0);
    EXPECT_EQ(FXP::maxValue(64, 64, false).bits(), ~uint64_t{0});
    EXPECT_EQ(FXP::minValue(64, 64, true).signedBits(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(FXP::maxValue(64, 64, true).signedBits(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(FXP::minValue(1, 1, true).signedBits(), -1);
    EXPECT_EQ(FXP::maxValue(1, 1, true).signedBits(), 0);
    EXPECT_EQ(FXP::lsbValue(16, 2).toDouble(), std::ldexp(1.0, -14));
    EXPECT_EQ(FXP::lsbValue(1, 1).toDouble(), 1.0);
}

TEST(FXP, ComparesExactlyAcrossFormats) {
    const FXP values[] = {
        FXP(-std::numeric_limits<double>::infinity()),
        FXP::minValue(64, 64, true),
        FXP(-1.0),
        FXP(uint64_t{0} - 3, 8, 0, true),  // -3/256
        FXP(0, 64, 200, true),
        FXP(std::ldexp(1.0, -1074)),
        FXP(1, 8, -100, false),  // 2^-107
        FXP(0.75),
        FXP(3, 8, 6, false),  // 0.75 in another format
        FXP((uint64_t{1} << 63) - 2, 64, 64, true),
        FXP((uint64_t{1} << 63) - 1, 64, 64, true),
        FXP(uint64_t{1} << 63, 64, 64, false),
        FXP(~uint64_t{0}, 64, 64, false),
        FXP(1, 1, 32767, false),
    };
    // Sorted ascending except that the two forms of 0.75 are equal.
    const size_t count = std::size(values);
    for (size_t i = 0; i < count; ++i) {
        for (size_t j = 0; j < count; ++j) {
            SCOPED_TRACE(testing::Message() << i << " vs " << j);
            // Indices 7 and 8 are the two forms of 0.75; they must be adjusted when a value is
            // inserted before them.
            const bool same = i == j || (i == 7 && j == 8) || (i == 8 && j == 7);
            const int expected = same ? 0 : (i < j ? -1 : 1);
            EXPECT_EQ(FixedPoint::compare(values[i], values[j]), expected);
        }
    }
}

namespace {

// The texts are copied into strings, so a report does not depend on the hook's pointers after the
// hook returns.
struct Report {
    int line;
    std::string condition;
    std::string message;
};
std::vector<Report> g_reports;

void recordReport(const char* file, int line, const char* condition, const char* message) {
    EXPECT_STREQ(file, "FXP");
    g_reports.push_back({line, condition, message});
}

// Reading the lines also empties the list, so conditions and messages must be checked before this
// call, and the next check sees new reports alone.
std::vector<int> reportedLines() {
    std::vector<int> lines;
    for (const Report& report : g_reports) lines.push_back(report.line);
    g_reports.clear();
    return lines;
}

}  // namespace

TEST(FXP, ConstructionChecksReachTheAssertionHook) {
    FXP(200, 8, 8, true);  // no hook installed: nothing happens
    FixedPoint::setAssertionHook(recordReport);

    FXP(127, 8, 8, true);
    FXP(255, 8, 8, false);
    EXPECT_EQ(reportedLines(), std::vector<int>{});

    // One construction makes three reports: two about the word length 0 and one because the bits 3
    // do not fit. The weight is 2^(-2 - 0) = 1/4, and 3 * 1/4 = 0.75 remains after the word length
    // becomes 1.
    const FXP noWord(3, 0, -2, false);
    ASSERT_EQ(g_reports.size(), 3u);
    EXPECT_EQ(g_reports[0].condition, "m_wl >= 1");
    EXPECT_EQ(g_reports[0].message, "Wordlenth out of range");
    EXPECT_EQ(g_reports[1].condition, "!(m_wl <= 0 || kMaxWordLength < m_wl)");
    EXPECT_EQ(reportedLines(), (std::vector<int>{646, 1202, 1207}));
    // The word length is brought into range; the weight of the bits stays.
    EXPECT_EQ(noWord.wordLength(), 1);
    EXPECT_EQ(noWord.toDouble(), 0.75);

    FXP(1, 65, 65, false);
    EXPECT_EQ(reportedLines(), std::vector<int>{1202});
    // Signed words report at 1205 for both ends, 128 above 127 and -129 below -128; unsigned words
    // report at 1207.
    FXP(128, 8, 8, true);
    EXPECT_EQ(reportedLines(), std::vector<int>{1205});
    FXP(uint64_t{0} - 129, 8, 8, true);
    EXPECT_EQ(reportedLines(), std::vector<int>{1205});
    FXP(256, 8, 8, false);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0].condition, "maxValueBits() >= m_bits.u");
    EXPECT_EQ(reportedLines(), std::vector<int>{1207});
    // The hook is shared state; left in place, it would go on recording constructions made by
    // later tests.
    FixedPoint::setAssertionHook(nullptr);
}
