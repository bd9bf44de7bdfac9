// Text helpers of the driver's grammars.
#include "vuslid/utilities/parserStringUtils.h"

#include <cctype>
#include <cstring>
#include <limits>

#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

// Scans, trims, compares, splits and converts option and list text for the driver's grammars. The
// scanning helpers work on views and offsets into the caller's text, so that text must outlive the
// results. Conversions are layered: the 32-bit parsers narrow the 64-bit ones, and the signed
// parser hands its magnitude to the unsigned one. Bad text raises kBadOptionValue and yields 0 or
// false, so only status tells a failure from a real zero.
char lower(char c) noexcept {
    // The cast is needed because tolower is undefined for negative values other than EOF.
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool isTrimmed(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

bool isBlank(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    // The upper bound keeps bytes above 127 from counting as blanks in some locales. Unlike
    // isTrimmed, isspace also accepts vertical tab and form feed.
    return byte >= 1 && byte <= 127 && std::isspace(byte);
}

bool isNameChar(char c) noexcept {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 128 && (std::isalnum(byte) || c == '_' || c == '!');
}

size_t skipBlanks(std::string_view text, size_t from) noexcept {
    while (from < text.size() && isBlank(text[from])) ++from;
    return from;
}

std::string_view trimView(std::string_view text) noexcept {
    size_t first = 0;
    size_t last = text.size();
    while (first < last && isTrimmed(text[first])) ++first;
    while (last > first && isTrimmed(text[last - 1])) --last;
    // For text of blanks alone, first meets last at the end, giving an empty view that still
    // points into the text; trim relies on that for its offset.
    return text.substr(first, last - first);
}

void trim(vuhtl::String& text) noexcept {
    const std::string_view view(text.c_str(), text.size());
    const std::string_view kept = trimView(view);
    const size_t first = static_cast<size_t>(kept.data() - view.data());
    // The tail goes first, since erasing the front would shift its offset. For "  ab ", first is
    // 2, so the cut starts at 4 before the two leading blanks go.
    text.erase(first + kept.size(), text.size());
    text.erase(0, first);
}

size_t findNoCase(std::string_view in, std::string_view text, size_t from) noexcept {
    if (text.size() > in.size()) return npos;
    for (size_t i = from; i + text.size() <= in.size(); ++i) {
        // An empty text matches at from, provided from is not past the end of in.
        if (equalsNoCase(in.substr(i, text.size()), text)) return i;
    }
    return npos;
}

size_t findCharNoCase(std::string_view in, char c, size_t from) noexcept {
    const char wanted = lower(c);
    for (size_t i = from; i < in.size(); ++i) {
        if (lower(in[i]) == wanted) return i;
    }
    return npos;
}

int compareNoCase(std::string_view a, std::string_view b) noexcept {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        // Comparing as unsigned places bytes above 127 after ASCII whether or not char is signed.
        const auto x = static_cast<unsigned char>(lower(a[i]));
        const auto y = static_cast<unsigned char>(lower(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsNoCase(std::string_view a, std::string_view b) noexcept {
    return a.size() == b.size() && compareNoCase(a, b) == 0;
}

bool nextToken(std::string_view text, size_t& position, size_t end, char stop,
               std::string_view& token, vuerr::Status& status) noexcept {
    if (status.isError()) return false;
    end = end < text.size() ? end : text.size();
    size_t stopAt = position;
    while (stopAt < end && text[stopAt] != stop) ++stopAt;
    token = trimView(text.substr(position, stopAt - position));
    // Steps over the stop character, so the next call starts on the following token; this happens
    // even when the token is empty and raises. For "a; b" with stop ';', position goes from 0 to
    // 2, then to 4.
    position = stopAt < end ? stopAt + 1 : end;
    if (token.empty()) {
        VUSLID_RAISE(status, kBadOptionValue);
        return false;
    }
    return true;
}

uint64_t parseUInt64(std::string_view text, vuerr::Status& status) noexcept {
    if (status.isError()) return 0;
    if (text.empty()) {
        VUSLID_RAISE(status, kBadOptionValue);
        return 0;
    }
    uint64_t value = 0;
    // For 18446744073709551615, the last digit 5 passes because (kMax - 5) / 10 equals the value
    // so far; a last digit 6 makes the quotient one smaller and is refused.
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (const char c : text) {
        // Characters below '0' wrap to huge unsigned values, so the single test against 9 rejects
        // both sides of the digit range.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(c) - '0');
        // A value above the 64-bit range is refused rather than wrapped.
        if (digit > 9 || value > (kMax - digit) / 10) {
            VUSLID_RAISE(status, kBadOptionValue);
            return 0;
        }
        value = value * 10 + digit;
    }
    return value;
}

int64_t parseInt64(std::string_view text, vuerr::Status& status) noexcept {
    if (status.isError()) return 0;
    const bool negative = !text.empty() && text.front() == '-';
    // Only one minus is taken off; a second sign, or a plus, fails as a non-digit in parseUInt64.
    if (negative) text.remove_prefix(1);
    if (text.empty()) {
        VUSLID_RAISE(status, kBadOptionValue);
        return 0;
    }
    const uint64_t magnitude = parseUInt64(text, status);
    if (status.isError()) return 0;
    constexpr uint64_t kMax = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    // The magnitude of INT64_MIN is one above the positive limit.
    if (magnitude > kMax + (negative ? 1 : 0)) {
        VUSLID_RAISE(status, kBadOptionValue);
        return 0;
    }
    // INT64_MIN is returned directly because its magnitude does not fit int64_t and could not be
    // negated there.
    if (negative) return magnitude == kMax + 1 ? std::numeric_limits<int64_t>::min()
                                              : -static_cast<int64_t>(magnitude);
    return static_cast<int64_t>(magnitude);
}

uint32_t parseUInt32(std::string_view text, vuerr::Status& status) noexcept {
    const uint64_t value = parseUInt64(text, status);
    if (status.isError()) return 0;
    // 4294967296 parses at 64 bits and is refused here instead of being cut to 0.
    if (value > std::numeric_limits<uint32_t>::max()) {
        VUSLID_RAISE(status, kBadOptionValue);
        return 0;
    }
    return static_cast<uint32_t>(value);
}

int32_t parseInt32(std::string_view text, vuerr::Status& status) noexcept {
    const int64_t value = parseInt64(text, status);
    if (status.isError()) return 0;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        VUSLID_RAISE(status, kBadOptionValue);
        return 0;
    }
    return static_cast<int32_t>(value);
}

bool parseBoolean(std::string_view text, vuerr::Status& status) noexcept {
    if (status.isError()) return false;
    // The whole text must match: "TRUE" passes, but " 1" and "01" are refused.
    for (const char* word : {"1", "VI_TRUE", "true"})
        if (equalsNoCase(text, word)) return true;
    for (const char* word : {"0", "VI_FALSE", "false"})
        if (equalsNoCase(text, word)) return false;
    VUSLID_RAISE(status, kBadOptionValue);
    return false;
}

void copyToFixedBuffer(std::string_view text, char* buffer, size_t size) noexcept {
    if (buffer == nullptr || size == 0) return;
    // One byte is kept for the terminator, so ten characters into a size of 4 leave three.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    // An empty view may hold a null pointer, which memcpy must not be given.
    if (n != 0) std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

bool atItemStart(std::string_view text, size_t position) noexcept {
    size_t i = position;
    while (i > 0) {
        const char c = text[i - 1];
        // Only blanks may lie between the position and a ';' or the text's start: in "a; b"
        // position 3 qualifies, in "a b" position 2 does not.
        if (c == ';') return true;
        if (!isBlank(c)) return false;
        --i;
    }
    return true;
}

}  // namespace vuslid
