// The member names of the lists a session's repeated-capability parsers
// accepted lately, so that an attribute write on a list used before needs no
// new parse: a session's capability names are fixed once it is open. Storage
// is fixed and owned: a list or a set of names too long is not remembered.
#pragma once

#include <cstddef>
#include <cstdint>

#include "support/vuhtl/String.h"
#include "support/vuhtl/Vector.h"

namespace vuscopecommon {

class RememberedLists {
  public:
    static constexpr std::size_t kLists = 4;
    static constexpr std::size_t kTextCapacity = 64;
    static constexpr std::size_t kNamesCapacity = 128;
    static constexpr std::size_t kMaxNames = 16;

    // The names of one list, NUL-terminated one after the other; a plain
    // value, so a caller walks its own copy while nested calls remember more.
    struct Members {
        std::uint8_t count = 0;
        std::uint8_t offsets[kMaxNames] = {};
        char names[kNamesCapacity] = {};
        const char* name(std::size_t index) const noexcept { return names + offsets[index]; }
    };

    // Fills members and answers true when parser's accepted list of the same
    // text is remembered.
    bool find(const void* parser, const char* list, Members& members) noexcept;
    // As find, copying the list's first name alone into first (a read that
    // answers for one channel needs no more) and its count of names into
    // count.
    bool findFirst(const void* parser, const char* list, char (&first)[kNamesCapacity],
                   std::size_t& count) noexcept;
    // Remembers the names parser gave for list, in place of the list used
    // least lately; nothing when the text or the names do not fit.
    void remember(const void* parser, const char* list,
                  const vuhtl::Vector<vuhtl::String>& names) noexcept;

    // Forgets every list (the parsers are about to change).
    void forget() noexcept;

  private:
    struct Entry;
    // The entry of parser's accepted list of the same text, marked as used
    // now; null when none is remembered.
    Entry* entryOf(const void* parser, const char* list) noexcept;

    struct Entry {
        const void* parser = nullptr;  // null: empty
        std::uint64_t lastUse = 0;
        char text[kTextCapacity] = {};
        Members members;
    };

    Entry entries_[kLists];
    std::uint64_t uses_ = 0;
};

}  // namespace vuscopecommon
