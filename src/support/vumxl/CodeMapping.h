// Moves the platform status codes (-52000..-52256 and their warnings) into the
// driver's 0xBFFAxxxx range and back.
#pragma once

#include <cstdint>

#include "vuStatus.h"

namespace vumxl {

// 0xBFFA8117 -> 0xBFFA2003; magnitude 52000..52256 -> 0x3FFA9400 + (magnitude -
// 52000), with the sign bit for errors; other codes unchanged.
int32_t mapErrorCode(int32_t code) noexcept;
// The inverse of the range mapping (the special pair is not reversed).
int32_t unmapErrorCode(int32_t code) noexcept;
// Replaces the status's code by its mapping; the context is kept.
void mapStatusCode(vuStatus& status) noexcept;

}  // namespace vumxl
