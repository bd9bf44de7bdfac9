// How a null argument of an exported function is refused: 0xBFFA000F whose
// elaboration names the argument ("kUsageTypeParameterName"), and for an
// array of pointers the first null entry ("buffers[3]").
#pragma once

#include <cstdint>

namespace vucodes {

// Raises 0xBFFA000F from line of source naming argument.
[[noreturn]] void raiseNullArgument(const char* argument, const char* source, uint32_t line);
// The same for entry index of the array argument.
[[noreturn]] void raiseNullEntry(const char* argument, uint64_t index, const char* source,
                                 uint32_t line);

inline void requireArgument(const void* pointer, const char* argument, const char* source,
                            uint32_t line) {
    if (pointer == nullptr) raiseNullArgument(argument, source, line);
}

// The array itself and each of its first count entries must be non-null;
// checked before anything is read through them.
template <typename T>
void requireEntries(T* const* entries, uint64_t count, const char* argument, const char* source,
                    uint32_t line) {
    requireArgument(entries, argument, source, line);
    for (uint64_t i = 0; i < count; ++i) {
        if (entries[i] == nullptr) raiseNullEntry(argument, i, source, line);
    }
}

}  // namespace vucodes
