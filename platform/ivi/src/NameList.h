// Comma-separated name lists (channel and repeated-capability names) and the
// case-insensitive comparison the engine uses for names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ivistandin {

// The names of a list, blanks around each trimmed. A null or blank list is
// empty; an empty name between commas is IVI_ERROR_BAD_CHANNEL_NAME.
std::vector<std::string> splitNameList(const char* list);

// Blanks and letter case as the "C" locale has them.
constexpr bool isBlank(char c) noexcept {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr char lowered(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The name with the blanks around it removed.
constexpr std::string_view trimName(std::string_view name) noexcept {
    while (!name.empty() && isBlank(name.front())) name.remove_prefix(1);
    while (!name.empty() && isBlank(name.back())) name.remove_suffix(1);
    return name;
}

constexpr bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowered(a[i]) != lowered(b[i])) return false;
    }
    return true;
}

}  // namespace ivistandin
