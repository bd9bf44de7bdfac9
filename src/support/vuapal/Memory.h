// Array allocation that reports running out of memory into a platform status.
#pragma once

#include <cstddef>

#include "support/vuapal/ApalStatus.h"

namespace nVUAPAL000 {

// byteCount bytes (released with delete[]), or null: at once when status holds
// an error, and with -52000 set when the allocation fails.
char* newArray(size_t byteCount, nVUAPALS100::tStatus& status) noexcept;

}  // namespace nVUAPAL000
