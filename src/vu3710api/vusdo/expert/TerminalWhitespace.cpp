/*
 * Trims strings in place by erasing up to the first, or after the last, character that is not
 * whitespace.
 */
#include "vusdo/expert/TerminalWhitespace.h"

#include <algorithm>

namespace vusdo {

bool isTerminalWhitespace(char character) noexcept {
    return character == ' ' || (character >= '\t' && character <= '\r');
}

void trimLeadingWhitespace(std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), isTerminalWhitespace);
    text.erase(text.begin(), first);
}

void trimTrailingWhitespace(std::string& text) {
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isTerminalWhitespace);
    // base() points just past the last character kept, or at begin() when none is.
    text.erase(last.base(), text.end());
}

}  // namespace vusdo
