// The status check of the board configuration's register sequences whose
// failure must surface even from a clean-up path.
#pragma once

#include "support/vuapal/ApalStatus.h"

namespace vuumbraconfig {

// Throws an error code of status as vuerr::Exception, also while another
// exception propagates; success and warnings return.
void throwIfStatusFailed(const nVUAPALS100::tStatus& status);

}  // namespace vuumbraconfig
