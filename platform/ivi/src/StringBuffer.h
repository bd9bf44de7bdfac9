// The engine's rule for texts copied into a caller's buffer.
#pragma once

#include <string_view>

#include "ivi_types.h"

namespace ivistandin {

// Size 0 or a null buffer: nothing is copied and the size needed (length + 1)
// is returned. A negative size: the whole text is copied, 0. A size below the
// need: size - 1 characters and a NUL, and the size needed. Otherwise the
// whole text, 0.
ViStatus copyToBuffer(std::string_view text, ViInt32 size, ViChar* buffer) noexcept;

// Copies at most capacity - 1 characters and a NUL (nothing for a null buffer).
void copyBounded(std::string_view text, ViChar* buffer, std::size_t capacity) noexcept;

}  // namespace ivistandin
