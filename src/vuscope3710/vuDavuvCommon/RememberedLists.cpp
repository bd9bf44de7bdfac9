#include "vuDavuvCommon/RememberedLists.h"

#include <cstring>

namespace vuscopecommon {

namespace {

// strcmp's equality for the short texts of lists, without a library call.
bool sameText(const char* a, const char* b) noexcept {
    while (*a == *b) {
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
    return false;
}

}  // namespace

bool RememberedLists::find(const void* parser, const char* list, Members& members) noexcept {
    if (parser == nullptr || list == nullptr) return false;
    for (Entry& entry : entries_) {
        if (entry.parser == parser && sameText(entry.text, list)) {
            entry.lastUse = ++uses_;
            members = entry.members;
            return true;
        }
    }
    return false;
}

void RememberedLists::remember(const void* parser, const char* list,
                               const vuhtl::Vector<vuhtl::String>& names) noexcept {
    if (parser == nullptr || list == nullptr) return;
    const std::size_t length = std::strlen(list);
    if (length >= kTextCapacity || names.size() > kMaxNames) return;
    Members members;
    std::size_t used = 0;
    for (const vuhtl::String& name : names) {
        const std::size_t size = name.size() + 1;
        if (used + size > kNamesCapacity) return;
        members.offsets[members.count++] = static_cast<std::uint8_t>(used);
        std::memcpy(members.names + used, name.c_str(), size);
        used += size;
    }
    Entry* slot = &entries_[0];
    for (Entry& entry : entries_) {
        if (entry.parser == parser && sameText(entry.text, list)) {
            slot = &entry;
            break;
        }
        if (entry.lastUse < slot->lastUse) slot = &entry;
    }
    slot->parser = parser;
    slot->lastUse = ++uses_;
    std::memcpy(slot->text, list, length + 1);
    slot->members = members;
}

void RememberedLists::forget() noexcept {
    for (Entry& entry : entries_) entry = Entry{};
}

}  // namespace vuscopecommon
