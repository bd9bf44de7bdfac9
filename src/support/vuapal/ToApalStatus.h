// Conversions between a status record and the platform status that the
// platform primitives take and report into.
#pragma once

#include "support/status/Status.h"
#include "support/vuapal/ApalStatus.h"

namespace vuslid {

// A full-size platform status with the record's code and, from its context,
// "component", the last 100 characters of "file" and "line".
nVUAPALS100::tStatus toApalStatus(const vuerr::Status& status) noexcept;

// Takes a non-zero platform code into status with the usual precedence; when
// taken, the context holds the platform's "file" and "line" (when it names a
// file) and "component" (when it names one).
void fromApalStatus(const nVUAPALS100::tStatus& apal, vuerr::Status& status) noexcept;

}  // namespace vuslid
