/*
 * Reads an int32 out of wide text in two tries: the whole text first, then only what follows the
 * last colon. Both tries use the same strict parser, which stores a number only on success, so the
 * caller's variable is unchanged after a false result.
 */
#include "vuDavuvSDI/SelfCalibrationResult.h"

#include <limits>

namespace vuscopesdi {

namespace {

bool isSpace(wchar_t c) {
    return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f';
}

// The number that exactly fills [first, last), white space around it allowed.
bool parseNumber(const wchar_t* first, const wchar_t* last, int32_t* number) {
    while (first != last && isSpace(*first)) ++first;
    while (last != first && isSpace(*(last - 1))) --last;
    bool negative = false;
    if (first != last && (*first == L'+' || *first == L'-')) {
        negative = *first == L'-';
        ++first;
    }
    if (first == last) return false;
    // Accumulated as a negative value, whose range holds the int32 minimum.
    int64_t value = 0;
    for (; first != last; ++first) {
        if (*first < L'0' || *first > L'9') return false;
        value = value * 10 - (*first - L'0');
        // Checked after each digit, so a long run of digits is refused well before the int64 could
        // overflow.
        if (value < std::numeric_limits<int32_t>::min()) return false;
    }
    // "2147483648" also accumulates to the int32 minimum, but without the minus sign its value
    // does not fit.
    if (!negative && value == std::numeric_limits<int32_t>::min()) return false;
    *number = static_cast<int32_t>(negative ? value : -value);
    return true;
}

}  // namespace

bool parseSelfCalibrationResult(const wchar_t* text, size_t length, int32_t* number) noexcept {
    if (text == nullptr || number == nullptr) return false;
    size_t end = 0;
    while (end < length && text[end] != L'\0') ++end;
    if (parseNumber(text, text + end, number)) return true;
    // With "a:1:2" the scan from the end stops at the second colon and yields 2.
    for (size_t colon = end; colon > 0; --colon) {
        if (text[colon - 1] == L':') return parseNumber(text + colon, text + end, number);
    }
    return false;
}

}  // namespace vuscopesdi
