/*
 * Trims and qualifies terminal names, and folds names into keys for comparison without regard to
 * case. The two steps are separate: routeKey neither trims nor adds a device, so short and full
 * forms share a key only when qualified first.
 */
#include "rocout/RouteNames.h"

#include <cstdint>

#include "support/vuapal/Utf8Compare.h"
#include "support/vuapal/Utf8Decode.h"
#include "support/vuapal/Utf8Encode.h"
#include "vusdo/utility/TrimWhitespace.h"

namespace rocout {

std::string qualifyTerminalName(const std::string& device, std::string_view name) {
    std::string trimmed(name);
    vusdo::trimTrailingWhitespace(trimmed);
    vusdo::trimLeadingWhitespace(trimmed);
    if (trimmed.empty()) return trimmed;
    // With device Dev1, " PFI0 " becomes "/Dev1/PFI0", while "/Dev2/PFI0" keeps its own device.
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
        // One code point can fold to several, such as "ß" to "ss", hence the array.
        const int count = utf8_caseFold(utf8_decode(next, end), folded);
        for (int i = 0; i < count; ++i) {
            utf8_encodeCodePoint(folded[i], [&](uint32_t byte) { key += static_cast<char>(byte); });
        }
    }
    return key;
}

}  // namespace rocout
