// How the scope session raises its status codes (those of the device's table
// and the hardware status conditions below, with their symbolic texts).
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vusdo::sessionErrors {

inline constexpr const char* kSource = "vusdo/session/DavuvSession";

// The hardware status conditions (warnings and errors).
inline constexpr int32_t kWarningOverload = 0x3FFA9000;
inline constexpr int32_t kErrorStatusBit4or5 = static_cast<int32_t>(0xBFFA90E7u);
inline constexpr int32_t kWarningStatusBit3 = 0x3FFA9002;
inline constexpr int32_t kErrorStatusBit3 = static_cast<int32_t>(0xBFFA90E1u);
inline constexpr int32_t kWarningClockingFault = 0x3FFA830B;
inline constexpr int32_t kErrorClockingFault = static_cast<int32_t>(0xBFFA830Bu);
inline constexpr int32_t kErrorStatusBit8 = static_cast<int32_t>(0xBFFA830Du);
inline constexpr int32_t kWarningStatusBit2 = 0x3FFA830C;
inline constexpr int32_t kErrorStatusBit2 = static_cast<int32_t>(0xBFFA830Cu);

// The symbolic text of one of the hardware status codes above, written as
// the code's constant expression.
const char* constantOf(int32_t code) noexcept;

inline vuerr::ErrorContext context(uint32_t line, const char* constant) noexcept {
    return vuerr::ErrorContext{kSource, line, vuerr::libraryComponentName(), constant};
}

// Raises code with this file's context and the library's translator.
[[noreturn]] void raise(int32_t code, uint32_t line, const char* constant);
[[noreturn]] inline void raise(const vucodes::StatusCode& code, uint32_t line) {
    raise(code.code, line, code.constant);
}

}  // namespace vusdo::sessionErrors
