// Conversion of a status record into the platform status that the platform
// primitives take.
#pragma once

#include "support/status/Status.h"
#include "support/vuapal/ApalStatus.h"

namespace vuslid {

// A full-size platform status with the record's code and, from its context,
// "component", the last 100 characters of "file" and "line".
nVUAPALS100::tStatus toApalStatus(const vuerr::Status& status) noexcept;

}  // namespace vuslid
