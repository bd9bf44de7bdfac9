// Trimming of terminal and event names. Whitespace is exactly space, tab,
// line feed, vertical tab, form feed and carriage return (codes 32 and 9 to
// 13), whatever the locale.
#pragma once

#include <string>

namespace vusdo {

bool isTerminalWhitespace(char character) noexcept;
// Erases the leading whitespace; an all-whitespace text becomes empty.
void trimLeadingWhitespace(std::string& text);
// Erases the trailing whitespace; an all-whitespace text becomes empty.
void trimTrailingWhitespace(std::string& text);

}  // namespace vusdo
