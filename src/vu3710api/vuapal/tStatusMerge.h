// Folding one platform status into another, as the register maps do with the
// status of each register: the first error stays.
#pragma once

#include "support/vuapal/ApalStatus.h"

namespace nVUAPALS100 {

// Applies into's set-code rule with from's code, component, file and line
// (empty texts and line 0 when from is shorter than the full record). When the
// code was taken and both records are full, also copies from's extension words
// up to and including the first zero word. Returns whether the code was taken.
bool merge(tStatus& into, const tStatus& from) noexcept;

}  // namespace nVUAPALS100
