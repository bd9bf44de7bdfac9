/*
 * Holds one process-wide map from logical names to their entries, guarded by one mutex. Both add
 * and find pass the name through key, so names that differ in letter case or outer blanks meet the
 * same entry.
 */
#include "LogicalNames.h"

#include <cctype>

#include "NameList.h"

namespace ivistandin {

LogicalNames& LogicalNames::instance() {
    // Never destroyed: calls from exit handlers still find the names.
    static LogicalNames& names = *new LogicalNames;
    return names;
}

std::string LogicalNames::key(const char* name) {
    std::string lowered(trimName(name != nullptr ? name : ""));
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

void LogicalNames::add(const char* name, const char* resourceName, const char* optionString) {
    std::lock_guard guard(mutex_);
    // Adding a name again replaces its entry; null texts are stored as empty ones.
    entries_[key(name)] = Entry{resourceName != nullptr ? resourceName : "", optionString != nullptr ? optionString : ""};
}

std::optional<LogicalNames::Entry> LogicalNames::find(const char* name) const {
    std::lock_guard guard(mutex_);
    const auto found = entries_.find(key(name));
    if (found == entries_.end()) return std::nullopt;
    // Returns a copy, which stays usable after another thread changes or clears the map.
    return found->second;
}

void LogicalNames::clear() {
    std::lock_guard guard(mutex_);
    entries_.clear();
}

}  // namespace ivistandin
