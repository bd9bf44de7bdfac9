// Turns a status record of the device or system-configuration library into
// what an IVI-C driver delivers: an IVI status code and the session's error
// information, whose elaboration names the device and renders the status in
// the session's language.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/status/Status.h"

namespace vuscopesdi {

// 0 at once for code 0. Otherwise maps platform codes into the driver's range,
// wraps a foreign error (neither 0xBFFA.... nor 0xBFFF....) as 0xBFFA4001 with
// the original under "nested_error", records the error information (never
// overwriting a pending one; a wrapped error's elaboration is the device line
// and the foreign error's own text, not set off below the wrapper's) and
// returns the final code. The record is changed accordingly; the caller still
// frees it.
int32_t convertStatus(ViSession vi, vuerr::Status& status) noexcept;

// convertStatus, then frees the record's context: the last step of an
// operation that owns its status.
int32_t convertAndRelease(ViSession vi, vuerr::Status& status) noexcept;

// Nothing for code 0; else *code = the status's code and the error
// information is recorded: a line naming the session's IO resource (when its
// descriptor is 7-bit text), then the rendered status, in language.
void setErrorInfoFromStatus(ViSession vi, const vuerr::Status& status, int32_t language,
                            int32_t* code) noexcept;

// Adds to target's context the member "nested_error": an array holding
// nested's context object ("{}" when it is not one) with "code" added when it
// lacks one. False (target's context may be partly written) without memory or
// when target already nests an error.
bool appendNestedError(vuerr::Status& target, const vuStatus& nested) noexcept;

}  // namespace vuscopesdi
