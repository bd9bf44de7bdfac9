// Number-to-text helper of the device library: an unsigned value with a prefix
// that names its base.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nVUAPAL000 {

// Longest text with its NUL: "2#" and 64 binary digits.
inline constexpr size_t kFormatUnsignedCapacity = 67;

// Writes value in base: "0x" + digits for 16, digits alone for 10, otherwise
// the base in decimal, "#" and the digits (0-9 then A-Z). A base outside 2 to
// 36 has no digit set and is written as base 10. Ends the text with a NUL and
// returns its position; buffer needs kFormatUnsignedCapacity bytes.
char* formatUnsigned(char* buffer, uint64_t value, uint32_t base) noexcept;

}  // namespace nVUAPAL000
