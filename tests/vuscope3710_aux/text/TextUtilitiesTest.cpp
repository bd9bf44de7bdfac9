/*
 * Table tests for splitting comma-separated lists and for trimming whitespace in place.
 */
#include "impexp/importexport/TextUtilities.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::string>;

TEST(SplitCommaSeparated, Cases) {
    struct Case {
        const char* text;
        bool keepEmpty;
        Entries expected;
    };
    // Entries are trimmed before the empty ones are dropped, so " , " gives nothing without
    // keepEmpty and two empty strings with it. Null and empty text give an empty list.
    const Case cases[] = {
        {nullptr, false, {}},
        {"", false, {}},
        {",", false, {}},
        {" , ", false, {}},
        {"a", false, {"a"}},
        {"  a ,\tb,, c , ", false, {"a", "b", "c"}},
        {"a,,b", true, {"a", "", "b"}},
        {" , ", true, {"", ""}},
        {"\r\nCH0\v,\fCH1", false, {"CH0", "CH1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "<null>");
        EXPECT_EQ(splitCommaSeparated(c.text, c.keepEmpty), c.expected);
    }
}

TEST(TrimWhitespace, Cases) {
    struct Case {
        std::string text;
        std::string expected;
    };
    // Only the ends are trimmed, and only of space, \t, \r, \n, \v and \f. Inner spaces stay, and
    // so do the bytes 0xA0, 0x1F and 0x08.
    const Case cases[] = {
        {" \tword\r\n", "word"},
        {"\v\fin side\f\v", "in side"},
        {" \t\r\n\v\f", ""},
        {"", ""},
        {"\xA0name ", "\xA0name"},
        {"name\x1F", "name\x1F"},
        {"\x08x", "\x08x"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        impexp::trimWhitespace(text);
        EXPECT_EQ(text, c.expected);
    }
}

}  // namespace
