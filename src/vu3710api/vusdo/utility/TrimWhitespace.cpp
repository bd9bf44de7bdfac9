#include "vusdo/utility/TrimWhitespace.h"

#include <algorithm>

namespace vusdo {

void trimLeadingWhitespace(std::string& text) {
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isNameWhitespace));
}

void trimTrailingWhitespace(std::string& text) {
    // base() is one past the last kept character: "ab  " is erased from index 2, all-whitespace
    // text from the start.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isNameWhitespace).base(), text.end());
}

}  // namespace vusdo
