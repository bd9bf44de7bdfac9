#include "impexp/parser/VersionText.h"

#include <cstdint>
#include <cstring>

namespace impexp {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads a number of at most maximum from text; false when there is none, it
// has a leading zero or it exceeds maximum.
bool readNumber(const char*& text, uint32_t maximum) {
    if (!isDigit(*text)) return false;
    if (*text == '0') {
        ++text;
        return !isDigit(*text);
    }
    uint32_t value = 0;
    while (isDigit(*text)) {
        value = value * 10 + static_cast<uint32_t>(*text - '0');
        if (value > maximum) return false;
        ++text;
    }
    return true;
}

bool readCharacter(const char*& text, const char* allowed) {
    if (*text == '\0' || std::strchr(allowed, *text) == nullptr) return false;
    ++text;
    return true;
}

}  // namespace

bool isValidVersionText(const char* text) {
    if (text == nullptr) return false;
    return readNumber(text, 255) && readCharacter(text, ".") && readNumber(text, 15) &&
           readCharacter(text, ".") && readNumber(text, 15) && readCharacter(text, "abdf") &&
           readNumber(text, 16383);
}

}  // namespace impexp
