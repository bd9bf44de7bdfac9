/*
 * Checks the reading side of the JSON functions, which work directly on null-terminated text
 * without building a tree. jsonz_parse reads one value, describes it in a jsonz_ValueInfo and
 * returns the position after it, or null on error. Member lookup, element iteration and the typed
 * getters return pointers into the same text, so that text must outlive them. Strings stay escaped
 * until jsonz_unescapeString or jsonz_compareEscaped decodes them.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/status/jsonz.h"

namespace {

struct ParseCase {
    const char* text;
    int32_t kind;        // expected kind
    uint32_t error;      // error code when kind is jsonz_kindError
    ptrdiff_t position;  // offset of the error (or of the value), -1: not checked
};

TEST(JsonzParse, KindErrorAndPositionTable) {
    // Error positions name the spot where parsing stopped. For "[1,2,]" that is the closing
    // bracket at 5, not the comma at 4; a bad escape is reported at its backslash, and cut-off
    // input at the terminator. A string's position is its first character after the quote: two
    // spaces and a quote give 3. Scanning is lenient about what a token contains or what follows
    // it, so "-" and "007" are numbers and "truex" is a boolean.
    const ParseCase cases[] = {
        {"", jsonz_kindError, jsonz_errorDoubleQuoteExpected, 0},
        {"@", jsonz_kindError, jsonz_errorDoubleQuoteExpected, 0},
        {"[1,2,]", jsonz_kindError, jsonz_errorTrailingComma, 5},
        {R"({"a":1, })", jsonz_kindError, jsonz_errorTrailingComma, 8},
        {R"({"a" 1})", jsonz_kindError, jsonz_errorColonExpected, 5},
        {R"({"a":1 "b":2})", jsonz_kindError, jsonz_errorCommaExpected, 7},
        {"[1 2]", jsonz_kindError, jsonz_errorCommaExpected, 3},
        {R"({"a":"xy)", jsonz_kindError, jsonz_errorInvalidStringSequence, 8},
        {"\"a\\q\"", jsonz_kindError, jsonz_errorInvalidStringSequence, 2},
        {"\"\\u12\"", jsonz_kindError, jsonz_errorInvalidStringSequence, 1},
        {"\"a\tb\"", jsonz_kindError, jsonz_errorInvalidStringSequence, 2},
        {R"({"a":1)", jsonz_kindError, jsonz_errorCurlyBracketExpected, 6},
        {"[1", jsonz_kindError, jsonz_errorSquareBracketExpected, 2},
        {"{1:2}", jsonz_kindError, jsonz_errorDoubleQuoteExpected, 1},
        {"  \"a\\u00e9\\n\"", jsonz_kindString, 0, 3},
        {"-", jsonz_kindNumber, 0, 0},
        {"007", jsonz_kindNumber, 0, 0},
        {"[true, false ,null]", jsonz_kindArray, 0, 0},
        {" { \"a\" : { } , \"b\" : [ ] } ", jsonz_kindObject, 0, 1},
        {"truex", jsonz_kindBoolean, 0, 0}};
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        jsonz_ValueInfo info;
        const char* end = jsonz_parse(c.text, &info);
        EXPECT_EQ(info.kind, c.kind);
        if (c.kind == jsonz_kindError) {
            EXPECT_EQ(end, nullptr);
            // This field holds the error code when the kind is an error, and otherwise the length
            // of the token.
            EXPECT_EQ(static_cast<uint32_t>(info.lengthOrError), c.error);
        } else {
            EXPECT_NE(end, nullptr);
        }
        if (c.position >= 0) {
            EXPECT_EQ(info.position, c.text + c.position);
        }
    }
}

TEST(JsonzParseInfo, NumberAndStringExtents) {
    jsonz_ValueInfo info;
    const char* text = "-12.5e+3,";
    // The token has 8 characters, so the returned pointer stands on the comma, which belongs to
    // the caller.
    EXPECT_EQ(jsonz_parse(text, &info), text + 8);
    EXPECT_EQ(info.kind, jsonz_kindNumber);
    EXPECT_EQ(info.lengthOrError, 8u);
    EXPECT_TRUE(info.isFloat);

    text = R"("a\"b" )";
    EXPECT_EQ(jsonz_parse(text, &info), text + 6);
    // The length covers the raw body without its quotes: a, backslash, quote, b make 4, although
    // the decoded string has 3 characters.
    EXPECT_EQ(info.lengthOrError, 4u);

    // Null text is reported as a missing value instead of being read.
    EXPECT_EQ(jsonz_parse(nullptr, &info), nullptr);
    EXPECT_EQ(info.lengthOrError, static_cast<uint64_t>(jsonz_errorValueExpected));
    // "1e" is no number and no other value either.
    EXPECT_EQ(jsonz_parse("1ex", &info), nullptr);
}

TEST(JsonzParseInfo, NestingDepthIsBounded) {
    auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
    jsonz_ValueInfo info;
    const std::string deepest = nested(jsonz_maxDepth);
    EXPECT_NE(jsonz_parse(deepest.c_str(), &info), nullptr);

    const std::string tooDeep = nested(jsonz_maxDepth + 1);
    EXPECT_EQ(jsonz_parse(tooDeep.c_str(), &info), nullptr);
    EXPECT_EQ(info.lengthOrError, static_cast<uint64_t>(jsonz_errorNestingTooDeep));
    // Offsets start at 0, so this is the first bracket beyond the permitted depth.
    EXPECT_EQ(info.position, tooDeep.c_str() + jsonz_maxDepth);

    // Far deeper input is refused just the same, without exhausting the stack.
    std::string huge = "{\"a\":" + std::string(200000, '[');
    EXPECT_EQ(jsonz_parse(huge.c_str(), &info), nullptr);
    EXPECT_EQ(info.lengthOrError, static_cast<uint64_t>(jsonz_errorNestingTooDeep));
    EXPECT_EQ(jsonz_endOfContainer(huge.c_str()), nullptr);
    // To look for "b" the search must first skip the value of "a", so it meets the same depth
    // limit.
    EXPECT_EQ(jsonz_findMember(huge.c_str(), "b"), nullptr);
}

TEST(JsonzFindMember, ComparesUnescapedNames) {
    const char* text = R"( {"x":[1,{"k":2}], "k\u0065y" : "v", "key":3})";
    const char* value = jsonz_findMember(text, "key");
    ASSERT_NE(value, nullptr);
    // The opening quote of "v" proves that the first of two equal names wins: the escaped name
    // decodes to "key", and the later plain "key" holds 3.
    EXPECT_EQ(*value, '"');
    EXPECT_NE(jsonz_findMember(text, "x"), nullptr);
    EXPECT_EQ(jsonz_findMember(text, "k"), nullptr);  // nested names are not members
    EXPECT_EQ(jsonz_findMember(text, "ke"), nullptr);
    EXPECT_EQ(jsonz_findMember("[1]", "a"), nullptr);
    // The missing colon after "a" ends the search, so the well-formed "b" behind it is not found.
    EXPECT_EQ(jsonz_findMember(R"({"a" 1, "b":2})", "b"), nullptr);
    EXPECT_EQ(jsonz_findMember("{}", "a"), nullptr);
}

TEST(JsonzContainers, EndAndElements) {
    const char* text = R"({"a":[ 1 , "s" ,{"b":[]} ]})";
    const char* end = jsonz_endOfContainer(text);
    ASSERT_NE(end, nullptr);
    // Points at the closing brace itself, whereas jsonz_parse returns the position after a value.
    EXPECT_EQ(end, text + std::char_traits<char>::length(text) - 1);
    // The text must start at the bracket: leading space is not skipped here, unlike in
    // jsonz_findMember.
    EXPECT_EQ(jsonz_endOfContainer(" {}"), nullptr);
    EXPECT_EQ(jsonz_endOfContainer("{"), nullptr);

    const char* array = jsonz_findMember(text, "a");
    std::string seen;
    const char* after = nullptr;
    // The body sets after to the end of the current element before the loop step reads it;
    // jsonz_nextElement goes on from there, past the comma.
    for (const char* e = jsonz_firstElement(array); e; e = jsonz_nextElement(after)) {
        jsonz_ValueInfo info;
        after = jsonz_parse(e, &info);
        ASSERT_NE(after, nullptr);
        seen += std::to_string(info.kind);
    }
    // One digit per element kind, in order: number, string, object.
    EXPECT_EQ(seen, "346");
    EXPECT_EQ(jsonz_firstElement("[ ]"), nullptr);
    EXPECT_EQ(jsonz_firstElement("{}"), nullptr);
    // A comma followed by the closing bracket yields no element.
    EXPECT_EQ(jsonz_nextElement(", ]"), nullptr);
}

TEST(JsonzGetString, BodyOrDefault) {
    size_t length = 0;
    const char* end = nullptr;
    const char* text = R"( "a\nb" ,)";
    const char* body = jsonz_getString(text, "dflt", &length, &end);
    EXPECT_EQ(std::string(body, length), R"(a\nb)");
    // One space, two quotes and four raw body characters put the end at offset 7.
    EXPECT_EQ(end, text + 7);

    body = jsonz_getString("12", "dflt", &length, &end);
    EXPECT_STREQ(body, "dflt");
    EXPECT_EQ(length, 4u);
    // A null end tells the caller that the default was returned, even where the default could be a
    // real value.
    EXPECT_EQ(end, nullptr);
    EXPECT_EQ(jsonz_getString("12", nullptr, &length, nullptr), nullptr);
    EXPECT_EQ(length, 0u);
}

struct IntCase {
    const char* text;
    int32_t expected;  // -99 is the default
    bool converts;
};

TEST(JsonzGetInt, ConvertsTheParsedTokenOnly) {
    // Fractions are cut toward zero before the range check: 2147483647.9 still fits as 2147483647,
    // while 2147483648.0 does not. A lone "-" scans as a number but has no digits to convert, and
    // a quoted "7" is a string, so both give the default.
    const IntCase cases[] = {
        {"12.9", 12, true},
        {"-3.7", -3, true},
        {"010", 10, true},  // decimal, never octal
        {"0x1F", 0, true},  // the token is "0"
        {"-0", 0, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483647 - 1, true},
        {"2147483648", -99, false},
        {"-2147483649", -99, false},
        {"99999999999999999999", -99, false},
        {"2147483647.9", 2147483647, true},
        {"-2147483648.9", -2147483647 - 1, true},
        {"2147483648.0", -99, false},
        {"1e300", -99, false},
        {"1.5e2", 150, true},
        {"-", -99, false},
        {"\"7\"", -99, false},
        {"true", -99, false},
    };
    for (const IntCase& c : cases) {
        // Starts as a non-null dummy address that is not dereferenced, so a getter that forgets to
        // clear it fails the rows that do not convert.
        const char* end = reinterpret_cast<const char*>(1);
        EXPECT_EQ(jsonz_getInt(c.text, -99, &end), c.expected) << c.text;
        EXPECT_EQ(end != nullptr, c.converts) << c.text;
    }
    EXPECT_EQ(jsonz_getInt(nullptr, 5, nullptr), 5);

    // A float token is read whatever its length (here 300 and 1000 characters).
    const std::string longFraction = "12." + std::string(297, '7');
    EXPECT_EQ(jsonz_getInt(longFraction.c_str(), -99, nullptr), 12);
    const std::string longZeros = "-0." + std::string(990, '0') + "1e992";
    // The digit 1 stands at decimal place 991, and the exponent 992 moves it to 10. Reading just a
    // leading part of the token would give 0.
    EXPECT_EQ(jsonz_getInt(longZeros.c_str(), -99, nullptr), -10);
}

TEST(JsonzUnescape, DecodesEscapesIntoUtf8) {
    struct Case {
        const char* body;
        const char* expected;  // null: invalid
    };
    // A surrogate pair joins into one code point: d83d and de00 make U+1F600, four bytes in UTF-8.
    // Either half alone, or the two reversed, is invalid. An escaped null is refused too; decoded,
    // it would end the terminated output early.
    const Case cases[] = {
        {R"(a\"\\\/\b\f\n\r\t)", "a\"\\/\b\f\n\r\t"},
        {R"(\u0041\u00E9\u20ac)", "A\xC3\xA9\xE2\x82\xAC"},
        {R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
        {R"(\u0000)", nullptr},
        {R"(\ud83d)", nullptr},
        {R"(\ud83dx)", nullptr},
        {R"(\ude00\ud83d)", nullptr},
        {R"(\ud83d\u0041)", nullptr},
        {R"(\u12)", nullptr},
        {R"(\x)", nullptr},
        {"\\", nullptr},
    };
    for (const Case& c : cases) {
        const size_t length = std::char_traits<char>::length(c.body);
        char out[64];
        char* end = jsonz_unescapeString(c.body, length, out);
        if (c.expected) {
            ASSERT_NE(end, nullptr) << c.body;
            EXPECT_STREQ(out, c.expected);
            EXPECT_EQ(end, out + std::char_traits<char>::length(c.expected));
            EXPECT_TRUE(jsonz_compareEscaped(c.expected, c.body, length));
        } else {
            EXPECT_EQ(end, nullptr) << c.body;
            // An invalid body equals nothing, not even the empty string.
            EXPECT_FALSE(jsonz_compareEscaped("", c.body, length));
        }
    }
    // The length bounds the read: an escape cut by it is invalid.
    char out[8];
    // The escape has six characters; a length of 5 cuts its last hex digit.
    EXPECT_EQ(jsonz_unescapeString("\\u0041", 5, out), nullptr);
    EXPECT_FALSE(jsonz_compareEscaped("ab", "abc", 3));
    EXPECT_FALSE(jsonz_compareEscaped("abc", "ab", 2));
}

}  // namespace
