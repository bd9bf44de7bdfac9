/*
 * Keeps names in the order they were added, unique without regard to case.
 */
#include "RepCapTable.h"

#include "EngineError.h"
#include "NameList.h"

namespace ivistandin {

void RepCapTable::add(const char* list) {
    const auto names = splitNameList(list);
    for (std::size_t i = 0; i < names.size(); ++i) {
        bool repeated = indexOf(names[i]) >= 0;
        // Catches repeats within the list itself, such as "CH1,ch1". Nothing is inserted until
        // every name has passed.
        for (std::size_t j = 0; j < i && !repeated; ++j) repeated = equalsIgnoringCase(names[i], names[j]);
        if (repeated) throw EngineError(IVI_ERROR_DUPLICATE_CHANNEL_STRING);
    }
    // Inserting at the end of a deque leaves references to the earlier names valid.
    names_.insert(names_.end(), names.begin(), names.end());
}

int RepCapTable::indexOf(std::string_view name) const noexcept {
    const auto wanted = trimName(name);
    for (std::size_t i = 0; i < names_.size(); ++i) {
        if (equalsIgnoringCase(names_[i], wanted)) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace ivistandin
