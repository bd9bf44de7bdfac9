#include "NameList.h"

#include <cctype>

#include "EngineError.h"

namespace ivistandin {

std::string_view trimName(std::string_view name) noexcept {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!name.empty() && blank(name.front())) name.remove_prefix(1);
    while (!name.empty() && blank(name.back())) name.remove_suffix(1);
    return name;
}

std::vector<std::string> splitNameList(const char* list) {
    std::vector<std::string> names;
    if (list == nullptr || trimName(list).empty()) return names;
    std::string_view rest(list);
    while (true) {
        const auto comma = rest.find(',');
        const auto name = trimName(rest.substr(0, comma));
        if (name.empty()) throw EngineError(IVI_ERROR_BAD_CHANNEL_NAME);
        names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

}  // namespace ivistandin
