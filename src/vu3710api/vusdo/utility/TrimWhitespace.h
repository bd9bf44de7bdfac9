// Trimming of terminal and event names: whitespace is exactly the characters
// of codes 9 to 13 (tab, line feed, vertical tab, form feed, carriage return)
// and 32 (space), whatever the locale.
#pragma once

#include <string>

namespace vusdo {

constexpr bool isNameWhitespace(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Erase the leading (trailing) whitespace in place; an all-whitespace text
// becomes empty.
void trimLeadingWhitespace(std::string& text);
void trimTrailingWhitespace(std::string& text);

}  // namespace vusdo
