// Parser of zero-based index lists ("0,2", "2:0", "1-3"): plain numbers and
// ranges in either direction; repeated indices are kept.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/Vector.h"

namespace vuslid {

// Clears indices and fills them from text, a list that selects among count
// names (channels). A list that names no index gives 0xBFFA003D; a malformed
// list, a number beyond 32 bits, a range of more than count indices, or a list
// of more than count + its length indices in all gives 0xBFFA0054 (so what a
// list selects is bounded by what it selects from and by its own size). The
// indices read before an error stay.
void parseIndicesString(const char* text, vuhtl::Vector<uint32_t>& indices,
                        vuerr::Status& status, uint32_t count);

}  // namespace vuslid
