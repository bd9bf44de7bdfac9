// Unsigned number to text in any base from 2 to 36.
#pragma once

#include <cstdint>

namespace nVUAPAL000 {

// Writes value in base (digits 0-9 then A-Z), most significant first, and a NUL;
// returns the position of the NUL. The buffer needs 65 bytes for base 2.
char* unsignedToText(char* buffer, uint64_t value, uint32_t base) noexcept;

}  // namespace nVUAPAL000
