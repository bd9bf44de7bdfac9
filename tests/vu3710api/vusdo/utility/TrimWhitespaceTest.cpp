// Trimming of terminal and event names: exactly codes 9 to 13 and 32.
#include "vusdo/utility/TrimWhitespace.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each function works in place and on its own end only, so both get a fresh copy of the text. The
// last case is built with explicit lengths because a plain literal would stop at the zero byte,
// which is not whitespace and so ends the trimming.
TEST(TrimWhitespace, RemovesOnlyTheNameWhitespaceAtItsEnd) {
    const struct {
        std::string text;
        std::string leading;
        std::string trailing;
    } cases[] = {
        {" \t\n\v\f\rPFI0 \r\n", "PFI0 \r\n", " \t\n\v\f\rPFI0"},
        {"PFI0", "PFI0", "PFI0"},
        {"  ", "", ""},
        {"", "", ""},
        {"a b", "a b", "a b"},
        {"\xa0x\x1f", "\xa0x\x1f", "\xa0x\x1f"},  // other bytes are not whitespace
        {std::string(" \0 ", 3), std::string("\0 ", 2), std::string(" \0", 2)},
    };
    for (const auto& c : cases) {
        std::string leading = c.text;
        vusdo::trimLeadingWhitespace(leading);
        EXPECT_EQ(leading, c.leading);
        std::string trailing = c.text;
        vusdo::trimTrailingWhitespace(trailing);
        EXPECT_EQ(trailing, c.trailing);
    }
}

}  // namespace
