/*
 * Cuts a comma-separated list into trimmed names that the result owns, so the input may go away
 * afterwards.
 */
#include "NameList.h"

#include "EngineError.h"

namespace ivistandin {

std::vector<std::string> splitNameList(const char* list) {
    std::vector<std::string> names;
    if (list == nullptr || trimName(list).empty()) return names;
    std::string_view rest(list);
    while (true) {
        const auto comma = rest.find(',');
        const auto name = trimName(rest.substr(0, comma));
        // The piece after the last comma is checked too, so "a," fails just as "a,,b" does.
        if (name.empty()) throw EngineError(IVI_ERROR_BAD_CHANNEL_NAME);
        names.emplace_back(name);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return names;
}

}  // namespace ivistandin
