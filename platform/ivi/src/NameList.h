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

// The name with the blanks around it removed.
std::string_view trimName(std::string_view name) noexcept;

bool equalsIgnoringCase(std::string_view a, std::string_view b) noexcept;

}  // namespace ivistandin
