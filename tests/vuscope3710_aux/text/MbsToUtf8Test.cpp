/*
 * Checks the conversion of multibyte text in the current LC_CTYPE locale to UTF-8, and its
 * ASCII-only mode. A small scope object switches the process locale and puts it back, so tests
 * don't affect each other. The output string starts as "old" to show that a failed conversion
 * leaves it alone.
 */
#include "vusstutf8/MbsToUtf8.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace {

// Switches the character classification locale for one test.
class LocaleScope {
  public:
    // The queried name is copied into a string, because a later setlocale call may overwrite the
    // buffer it points to.
    explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr)) {
        available_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    bool available() const { return available_; }

  private:
    std::string previous_;
    bool available_ = false;
};

TEST(MbsToUtf8, AsciiIsCopiedUnderAnyLocale) {
    for (const char* locale : {"C", "C.UTF-8"}) {
        const LocaleScope scope(locale);
        std::string out = "old";
        EXPECT_EQ(vusstutf8::mbsToUtf8("PXI1Slot2", false, &out), 0);
        EXPECT_EQ(out, "PXI1Slot2");
        // Empty and null input succeed without writing, so out still holds the text of the first
        // conversion.
        EXPECT_EQ(vusstutf8::mbsToUtf8("", false, &out), 0);
        EXPECT_EQ(vusstutf8::mbsToUtf8(nullptr, false, &out), 0);
        EXPECT_EQ(out, "PXI1Slot2");
    }
}

TEST(MbsToUtf8, ConvertsThroughTheLocale) {
    const LocaleScope scope("C.UTF-8");
    if (!scope.available()) GTEST_SKIP() << "no C.UTF-8 locale";
    struct Case {
        const char* text;
        int32_t status;
        std::string expected;
    };
    // The rows "bad" and "x" begin with convertible characters, yet out must stay "old": no
    // partial result is delivered.
    const Case cases[] = {
        {"Ger\xC3\xA4t", 0, "Ger\xC3\xA4t"},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 0, "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"\xF0\x9F\x98\x80!", 0, "\xF0\x9F\x98\x80!"},
        {"bad\xC3(", -52027, "old"},
        {"\xFF", -52027, "old"},
        {"x\xF4\x90\x80\x80", -52027, "old"},  // above U+10FFFF
        {"\xF4\xB8\xB8\x9A", -52027, "old"},
        {"\xED\xA0\x80", -52027, "old"},  // a surrogate
        {"\xF4\x8F\xBF\xBF", 0, "\xF4\x8F\xBF\xBF"},  // U+10FFFF
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string out = "old";
        EXPECT_EQ(vusstutf8::mbsToUtf8(c.text, false, &out), c.status);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(MbsToUtf8, AsciiOnlyRefusesAnyHighByte) {
    for (const char* text : {"Ger\xC3\xA4t", "\x80", "\xFF"}) {
        std::string out = "old";
        EXPECT_EQ(vusstutf8::mbsToUtf8(text, true, &out), -52002);
        EXPECT_EQ(out, "old");
    }
}

}  // namespace
