// Release half of the status-checked array allocation of the platform layer.
#pragma once

#include "support/vuapal/Memory.h"

namespace nVUAPAL000 {

// Releases an array from newArray; null is accepted.
void deleteArray(void* array) noexcept;

}  // namespace nVUAPAL000
