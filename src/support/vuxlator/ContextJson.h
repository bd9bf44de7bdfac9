// Reading members of a status context text without building a tree.
#pragma once

#include <cstddef>

#include "support/vuhtl/String.h"

namespace vuxlator {

// The raw (still escaped) body of a JSON string inside a text.
struct RawString {
    const char* body = nullptr;  // null when absent
    size_t length = 0;
};

// The string member name at the root of json; absent when json is null, not an
// object, or the member is missing or not a string.
RawString findRootString(const char* json, const char* name) noexcept;

// The JSON string value at position (a member value or an array element).
RawString stringAt(const char* position) noexcept;

// Unescapes raw into out (replacing its text); false on an invalid escape or
// lack of memory, out unchanged then.
bool unescapeInto(const RawString& raw, vuhtl::String& out) noexcept;

// The end of the JSON value that starts at position (after whitespace), or null.
const char* endOfValue(const char* position) noexcept;

}  // namespace vuxlator
