#include "rocout/RouteNames.h"

#include <cstdint>

#include "support/vuapal/Utf8Compare.h"
#include "vusdo/utility/TrimWhitespace.h"

namespace rocout {

namespace {

void appendUtf8(std::string& out, uint32_t codePoint) {
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // The lenient decoder yields at most 21 bits.
        out += static_cast<char>(0xF0 | ((codePoint >> 18) & 0x07));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

}  // namespace

std::string qualifyTerminalName(const std::string& device, std::string_view name) {
    std::string trimmed(name);
    vusdo::trimTrailingWhitespace(trimmed);
    vusdo::trimLeadingWhitespace(trimmed);
    if (trimmed.empty()) return trimmed;
    if (trimmed.size() > 3 && trimmed[0] == '/' && trimmed.find('/', 1) != std::string::npos) {
        return trimmed;
    }
    std::string qualified;
    qualified.reserve(device.size() + trimmed.size() + 2);
    qualified += '/';
    qualified += device;
    qualified += '/';
    qualified += trimmed;
    return qualified;
}

std::string routeKey(std::string_view name) {
    std::string key;
    key.reserve(name.size());
    const auto* next = reinterpret_cast<const unsigned char*>(name.data());
    const auto* end = next + name.size();
    uint32_t folded[3];
    while (next < end) {
        const int count = utf8_caseFold(utf8_decodeLenient(next, end), folded);
        for (int i = 0; i < count; ++i) appendUtf8(key, folded[i]);
    }
    return key;
}

}  // namespace rocout
