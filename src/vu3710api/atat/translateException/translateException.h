// Records the exception being handled in a caller's status, for code that
// answers a plain-function caller and must never let an exception out.
#pragma once

#include "atat/attributes/AttributeStatusCodes.h"
#include "codes/DeviceStatusCodes.h"
#include "support/status/Status.h"

namespace atat {

// Call only inside a catch handler. A vuerr exception's status is merged into
// status; out of memory becomes -52000 and any other exception -52003, each
// with the exception's text as "std_exception_what" when the code is taken.
void translateException(vuerr::Status* status) noexcept;

// The device frame's form, call only inside a catch handler: a vuerr
// exception's status is merged into status; out of memory becomes 0xBFFF003C
// and any other standard exception 0xBFFA4001, each with the exception's text
// as "std_exception_what" when the code is taken.
void translateException(vuerr::Status& status) noexcept;

inline constexpr int32_t kOutOfMemoryError = vucodes::kOutOfMemory.code;
inline constexpr int32_t kInternalSoftwareError = kErrorInternalError;

}  // namespace atat
