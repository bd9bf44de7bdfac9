/*
 * Checks the text helpers used in parsing: number and boolean conversion, trimming, search and
 * comparison without regard to case, and copying into a fixed buffer. The conversions report a
 * refusal through a status and return a zero value, so a caller needs both. One template runs the
 * tables for the four integer types.
 */
#include "vuslid/utilities/parserStringUtils.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "vuscope3710/vuslid/SidlTesting.h"

namespace vuslid {
namespace parser_string_utils_test {

namespace {

using testing::OwnedStatus;

constexpr int32_t kBadOptionValueCode = static_cast<int32_t>(0xBFFA004C);

struct IntegerCase {
    const char* text;
    bool accepted;
    long double value;  // wide enough for every 64-bit result
};

// Runs one conversion over a table, with a new status per row. A refused text must give the
// bad-option code and also a result of zero, so no partly read number gets out.
template <typename T>
void checkConversion(T (*convert)(std::string_view, vuerr::Status&),
                     std::initializer_list<IntegerCase> cases) {
    for (const IntegerCase& c : cases) {
        SCOPED_TRACE(c.text);
        OwnedStatus status;
        const T value = convert(c.text, status);
        if (c.accepted) {
            EXPECT_EQ(status.code, 0);
            // Both sides are compared as long double, so one table type serves signed and unsigned
            // results without a change of sign.
            EXPECT_EQ(static_cast<long double>(value), c.value);
        } else {
            EXPECT_EQ(status.code, kBadOptionValueCode);
            EXPECT_EQ(value, T{});
            EXPECT_EQ(testing::readStatus(status).errorConstant, "ivierrors::ERR_BAD_OPTION_VALUE");
        }
    }
}

// Digits are read as decimal, so "007" is 7 and "0x10" is refused. Without an overflow check 2^64
// would wrap to 0 and 2^64 + 1 to 1, which look like ordinary results. "-0" is refused for its
// sign, although its value would fit.
TEST(ParserStringUtils, UnsignedConversionsRefuseSignsBlanksAndOverflow) {
    checkConversion<uint64_t>(parseUInt64, {{"0", true, 0},
                                            {"007", true, 7},
                                            {"18446744073709551615", true, 18446744073709551615.0L},
                                            {"18446744073709551616", false, 0},
                                            {"18446744073709551617", false, 0},
                                            {"99999999999999999999999", false, 0},
                                            {"", false, 0},
                                            {"-1", false, 0},
                                            {"+1", false, 0},
                                            {"1 2", false, 0},
                                            {"0x10", false, 0}});
    checkConversion<uint32_t>(parseUInt32, {{"4294967295", true, 4294967295.0L},
                                            {"4294967296", false, 0},
                                            {"-0", false, 0}});
}

// The lowest value has no positive counterpart: "-9223372036854775808" is accepted but the same
// digits without the sign are not. Reading the digits as a positive int64 and negating them
// afterwards would therefore fail at this edge.
TEST(ParserStringUtils, SignedConversionsAcceptTheWholeRangeAndNothingBeyond) {
    checkConversion<int64_t>(parseInt64, {{"-9223372036854775808", true, -9223372036854775808.0L},
                                          {"9223372036854775807", true, 9223372036854775807.0L},
                                          {"9223372036854775808", false, 0},
                                          {"-9223372036854775809", false, 0},
                                          {"-", false, 0},
                                          {"--1", false, 0},
                                          {"+1", false, 0},
                                          {"-12", true, -12}});
    checkConversion<int32_t>(parseInt32, {{"-2147483648", true, -2147483648.0L},
                                          {"2147483647", true, 2147483647},
                                          {"2147483648", false, 0},
                                          {"-2147483649", false, 0}});
}

TEST(ParserStringUtils, BooleanWordsIgnoreCase) {
    for (const char* word : {"1", "VI_TRUE", "true", "TRUE", "vi_true"}) {
        OwnedStatus status;
        EXPECT_TRUE(parseBoolean(word, status)) << word;
        EXPECT_EQ(status.code, 0);
    }
    for (const char* word : {"0", "VI_FALSE", "false", "vi_false", "FaLsE"}) {
        OwnedStatus status;
        EXPECT_FALSE(parseBoolean(word, status)) << word;
        EXPECT_EQ(status.code, 0);
    }
    // These return false just as "0" does, so the status alone tells a refusal from a real false.
    // "true " shows that the conversion does not trim, which is left to the caller.
    for (const char* word : {"yes", "", "2", "true "}) {
        OwnedStatus status;
        EXPECT_FALSE(parseBoolean(word, status)) << word;
        EXPECT_EQ(status.code, kBadOptionValueCode) << word;
    }
}

// Space, tab, carriage return and newline are cut at both ends, and blanks inside stay. trimView
// returns a part of the text it was given, while trim changes the string itself.
TEST(ParserStringUtils, TrimKeepsVerticalTabAndFormFeed) {
    EXPECT_EQ(trimView(" \t\r\nab c\n "), "ab c");
    EXPECT_EQ(trimView("\vx\f"), "\vx\f");
    EXPECT_EQ(trimView("   "), "");
    OwnedStatus status;
    auto text = vuhtl::String::constructFromCString("  Model \t", status);
    trim(text);
    EXPECT_STREQ(text.c_str(), "Model");
}

TEST(ParserStringUtils, SearchAndComparisonIgnoreAsciiCase) {
    // "simulate=1," has 11 characters, so the match starts at position 11.
    EXPECT_EQ(findNoCase("simulate=1,DRIVERSETUP=x", "DriverSetup"), 11u);
    EXPECT_EQ(findNoCase("abc", "abcd"), npos);
    // The search starts at position 2 and so passes over the X at 1, but the result still counts
    // from the start of the text.
    EXPECT_EQ(findNoCase("aXbX", "x", 2), 3u);
    EXPECT_EQ(findCharNoCase("abC", 'c'), 2u);
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    // When one text begins the other, the shorter one sorts first.
    EXPECT_GT(compareNoCase("abcd", "ABC"), 0);
    EXPECT_TRUE(equalsNoCase("Never", "NEVER"));
    EXPECT_FALSE(equalsNoCase("Never", "Neve"));
}

// Four bytes hold three characters and the NUL, so "abcdef" is cut to "abc". With a size of 0
// there is no room even for the NUL, and the buffer keeps the empty text of the copy before.
TEST(ParserStringUtils, FixedBufferCopiesAreCutAndEnded) {
    char buffer[4] = {'x', 'x', 'x', 'x'};
    copyToFixedBuffer("abcdef", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "abc");
    copyToFixedBuffer("", buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "");
    copyToFixedBuffer("abc", buffer, 0);  // nothing written
    EXPECT_STREQ(buffer, "");
}

}  // namespace

}  // namespace parser_string_utils_test
}  // namespace vuslid
