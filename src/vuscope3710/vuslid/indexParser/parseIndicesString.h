// Parser of zero-based index lists ("0,2", "2:0", "1-3"): plain numbers and
// ranges in either direction; repeated indices are kept.
#pragma once

#include <cstdint>

#include "support/status/Status.h"
#include "support/vuhtl/Vector.h"

namespace vuslid {

// The most indices one range of an index list may select by default.
inline constexpr uint32_t kDefaultIndexRangeLimit = 1024;

// Clears indices and fills them from text. A list that names no index gives
// 0xBFFA003D; a malformed list, a number beyond 32 bits or a range of more
// than rangeLimit indices gives 0xBFFA0054. The indices read before an error stay.
void parseIndicesString(const char* text, vuhtl::Vector<uint32_t>& indices,
                        vuerr::Status& status, uint32_t rangeLimit = kDefaultIndexRangeLimit);

}  // namespace vuslid
