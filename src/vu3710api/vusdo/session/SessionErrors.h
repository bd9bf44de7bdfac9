// How the scope session raises its status codes (those of the device's table,
// the hardware status conditions among them, with their symbolic texts).
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vusdo::sessionErrors {

inline constexpr const char* kSource = "vusdo/session/DavuvSession";

inline vuerr::ErrorContext context(uint32_t line, const char* constant) noexcept {
    return vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(), constant};
}

// Raises code with this file's context and the library's translator.
[[noreturn]] void raise(int32_t code, uint32_t line, const char* constant);
[[noreturn]] inline void raise(const vucodes::StatusCode& code, uint32_t line) {
    raise(code.code, line, code.constant);
}

}  // namespace vusdo::sessionErrors
