/*
 * Keeps a small fixed cache of parsed name lists, keyed by parser address and list text. Lookups
 * and stores both stamp the entry they touch from one running counter, and a store into a full
 * cache overwrites the entry with the lowest stamp. Names are packed into one buffer with byte
 * offsets, so entries copy as plain values. Nothing here locks, so callers must serialise their
 * calls, and they must call forget before a parser's address can stand for other names.
 */
#include "vuDavuvCommon/RememberedLists.h"

#include <cstring>

namespace vuscopecommon {

namespace {

// strcmp's equality for the short texts of lists, without a library call.
bool sameText(const char* a, const char* b) noexcept {
    while (*a == *b) {
        // The characters are equal here, so testing one for the terminator covers both; a shorter
        // text leaves the loop by the mismatch.
        if (*a == '\0') return true;
        ++a;
        ++b;
    }
    return false;
}

}  // namespace

RememberedLists::Entry* RememberedLists::entryOf(const void* parser, const char* list) noexcept {
    // A null parser marks an empty entry, so a null query must never reach the comparison.
    if (parser == nullptr || list == nullptr) return nullptr;
    for (Entry& entry : entries_) {
        if (entry.parser == parser && sameText(entry.text, list)) {
            // Incrementing first makes every stamp at least 1, so entries never used, with stamp
            // 0, count as oldest.
            entry.lastUse = ++uses_;
            return &entry;
        }
    }
    return nullptr;
}

bool RememberedLists::find(const void* parser, const char* list, Members& members) noexcept {
    const Entry* entry = entryOf(parser, list);
    if (entry == nullptr) return false;
    members = entry->members;
    return true;
}

bool RememberedLists::findFirst(const void* parser, const char* list,
                                char (&first)[kNamesCapacity], std::size_t& count) noexcept {
    const Entry* entry = entryOf(parser, list);
    if (entry == nullptr) return false;
    count = entry->members.count;
    // Every name remembered ends within the names' storage.
    const char* name = entry->members.name(0);
    std::size_t i = 0;
    // The terminator is copied before the test ends the loop. For an entry without names, the
    // zeroed buffer gives "" and count is 0.
    do {
        first[i] = name[i];
    } while (name[i++] != '\0');
    return true;
}

void RememberedLists::remember(const void* parser, const char* list,
                               const vuhtl::Vector<vuhtl::String>& names) noexcept {
    if (parser == nullptr || list == nullptr) return;
    const std::size_t length = std::strlen(list);
    // The comparison leaves room for the terminator: with a capacity of 64, the longest text kept
    // has 63 characters.
    if (length >= kTextCapacity || names.size() > kMaxNames) return;
    // Built aside, so that giving up halfway on names that do not fit leaves the entries as they
    // were.
    Members members;
    std::size_t used = 0;
    for (const vuhtl::String& name : names) {
        const std::size_t size = name.size() + 1;
        if (used + size > kNamesCapacity) return;
        // The cast loses nothing: size is at least 1 and the sum at most 128, so used is at most
        // 127 here.
        members.offsets[members.count++] = static_cast<std::uint8_t>(used);
        std::memcpy(members.names + used, name.c_str(), size);
        used += size;
    }
    Entry* slot = &entries_[0];
    // An entry with the same key wins over an older one, which avoids duplicates. Without a match,
    // stamps 5, 3, 0, 0 choose the third entry.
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
