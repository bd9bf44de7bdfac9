/*
 * Covers conversion between UTF-8, UTF-16 units and the multibyte text of the current locale, with
 * output going through backInserter into a vuhtl text. Decoding to UTF-16 is lenient and passes
 * malformed bytes on one by one, whereas conversion between UTF-8 and the locale refuses bad input
 * with a returned code and leaves the output as it was. The locale tests depend on the
 * process-wide LC_CTYPE being "C" at their start, so those that switch it to C.UTF-8 set it back.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "support/PlatformTesting.h"
#include "support/vuhtl/TextConversion.h"

namespace vuhtl {
namespace {

using vutest::OwnedStatus;

// Widening to unsigned lets the tests compare units with plain number lists.
std::vector<unsigned> units(const WString& text) {
    return std::vector<unsigned>(text.begin(), text.end());
}

std::vector<unsigned> toUtf16(const std::string& utf8) {
    OwnedStatus status;
    WString out;
    vusstutf8::utf8ToUtf16(utf8.data(), utf8.data() + utf8.size(), backInserter(out, status));
    EXPECT_EQ(status.code, 0);
    return units(out);
}

TEST(TextConversion, EncodesCodePointsOfEachLength) {
    struct Case {
        uint32_t codePoint;
        const char* utf8;
    };
    const Case cases[] = {
        {0x41, "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const Case& c : cases) {
        OwnedStatus status;
        String out;
        // For 0xE9 the two bytes are 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 & 0x3F) = 0xA9.
        appendUtf8CodePoint(c.codePoint, backInserter(out, status));
        EXPECT_STREQ(out.c_str(), c.utf8) << std::hex << c.codePoint;
        // Code points from 0x10000 up need a surrogate pair, so only the last case gives two
        // units.
        EXPECT_EQ(toUtf16(c.utf8).size(), c.codePoint < 0x10000 ? 1u : 2u);
    }
}

TEST(TextConversion, DecodesIntoUtf16Units) {
    // 0x1F600 - 0x10000 = 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten, 0x200,
    // give 0xDE00.
    EXPECT_EQ(toUtf16("\xF0\x9F\x98\x80"), (std::vector<unsigned>{0xD83D, 0xDE00}));
    EXPECT_EQ(toUtf16("a\xC3\xA9\xE2\x82\xAC"), (std::vector<unsigned>{'a', 0xE9, 0x20AC}));
    // A byte that starts no sequence stands for itself.
    EXPECT_EQ(toUtf16("\x80z"), (std::vector<unsigned>{0x80, 'z'}));
}

TEST(TextConversion, SequenceCutByTheEndOfInputIsNotReadPast) {
    // The input is a heap copy of exactly these bytes, so an overread would be caught.
    for (const std::string cut : {"\xF0\x9F\x98", "\xE2\x82", "\xC3"}) {
        const std::vector<char> bytes(cut.begin(), cut.end());
        OwnedStatus status;
        WString out;
        vusstutf8::utf8ToUtf16(bytes.data(), bytes.data() + bytes.size(),
                               backInserter(out, status));
        std::vector<unsigned> expected;
        // The cast through unsigned char matters where char is signed: 0xF0 would otherwise widen
        // to 0xFFFFFFF0.
        for (char c : cut) expected.push_back(static_cast<unsigned char>(c));
        EXPECT_EQ(units(out), expected);
    }
}

TEST(TextConversion, MultibyteTextToUtf8) {
    OwnedStatus status;
    String out;
    // A null text counts as empty and succeeds.
    EXPECT_EQ(vusstutf8::convertMbsToUtf8(nullptr, true, backInserter(out, status)), 0);
    EXPECT_EQ(vusstutf8::convertMbsToUtf8("plain", true, backInserter(out, status)), 0);
    EXPECT_STREQ(out.c_str(), "plain");

    out.clear();
    // With true as the second argument only ASCII is accepted. The "caf" before the refused byte
    // is not kept in the output either.
    EXPECT_EQ(vusstutf8::convertMbsToUtf8("caf\xE9", true, backInserter(out, status)),
              vuerr::kFeatureUnsupported);
    EXPECT_TRUE(out.empty());
    // The "C" locale has no meaning for 0xE9.
    EXPECT_EQ(vusstutf8::convertMbsToUtf8("caf\xE9", false, backInserter(out, status)),
              vuerr::kMultibyteConversionFailed);
    EXPECT_EQ(status.code, 0);  // conversion codes are returned, not stored

    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    // EXPECT lets the test go on after a mismatch, so the locale is still set back below. An
    // ASSERT here would leave C.UTF-8 behind for later tests.
    EXPECT_EQ(
        vusstutf8::convertMbsToUtf8("caf\xC3\xA9 \xE2\x82\xAC", false, backInserter(out, status)),
        0);
    EXPECT_STREQ(out.c_str(), "caf\xC3\xA9 \xE2\x82\xAC");
    std::setlocale(LC_CTYPE, "C");
}

// The overlong forms C0 AF, E0 80 AF and F0 80 80 AF all spell 0x2F, which needs one byte. ED A0
// 80 spells 0xD800, the first surrogate, and F4 90 80 80 spells 0x110000, one past the last code
// point.
TEST(TextConversion, Utf8ToLocaleRefusesEveryMalformedForm) {
    const struct {
        const char* text;
        const char* what;
    } cases[] = {
        {"a\x80", "stray continuation byte"},
        {"\xC0\xAF", "overlong two-byte form"},
        {"\xE0\x80\xAF", "overlong three-byte form"},
        {"\xF0\x80\x80\xAF", "overlong four-byte form"},
        {"\xED\xA0\x80", "surrogate"},
        {"\xF4\x90\x80\x80", "above U+10FFFF"},
        {"\xF8\x88\x80\x80\x80", "invalid lead byte"},
        {"\xC3(", "missing continuation byte"},
        {"ok\xE2\x82", "sequence cut short by the end"},
        {"\xF0\x9F\x98", "four-byte sequence cut short"},
    };
    for (const auto& c : cases) {
        OwnedStatus status;
        String out;
        EXPECT_EQ(vusstutf8::convertUtf8ToMbs(c.text, false, backInserter(out, status)),
                  vuerr::kMultibyteConversionFailed)
            << c.what;
        // In "ok\xE2\x82" the first two characters are good, yet nothing of them may remain after
        // the refusal.
        EXPECT_TRUE(out.empty()) << c.what;
        EXPECT_EQ(status.code, 0) << c.what;
    }
}

TEST(TextConversion, Utf8ToLocale) {
    OwnedStatus status;
    String out;
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs(nullptr, false, backInserter(out, status)), 0);
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs("", false, backInserter(out, status)), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs("plain", true, backInserter(out, status)), 0);
    EXPECT_STREQ(out.c_str(), "plain");
    out.clear();
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs("caf\xC3\xA9", true, backInserter(out, status)),
              vuerr::kFeatureUnsupported);
    // Well-formed, but the "C" locale has no byte for U+00E9.
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs("caf\xC3\xA9", false, backInserter(out, status)),
              vuerr::kMultibyteConversionFailed);
    EXPECT_TRUE(out.empty());

    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    const char* text = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
    EXPECT_EQ(vusstutf8::convertUtf8ToMbs(text, false, backInserter(out, status)), 0);
    // The locale is restored before the results are compared, as the converted bytes are already
    // in out.
    std::setlocale(LC_CTYPE, "C");
    EXPECT_STREQ(out.c_str(), text);
    EXPECT_EQ(status.code, 0);
}

}  // namespace
}  // namespace vuhtl
