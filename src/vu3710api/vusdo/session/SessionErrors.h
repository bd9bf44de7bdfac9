// The status codes the scope session raises or reports itself, with the
// symbolic text its error contexts carry, and how it raises them.
#pragma once

#include <cstdint>

#include "support/status/Exception.h"

namespace vusdo::sessionErrors {

inline constexpr const char* kSource = "vusdo/session/DavuvSession";

// No acquisition was initiated since the last uncommit.
inline constexpr int32_t kNotInitiated = static_cast<int32_t>(0xBFFA402Au);
inline constexpr const char* kNotInitiatedConstant =
    "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 42L)";
// An immediate fetch found nothing in any requested record.
inline constexpr int32_t kNoDataAvailable = static_cast<int32_t>(0xBFFA4016u);
inline constexpr const char* kNoDataAvailableConstant =
    "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 22L)";
// The master's trigger time of a synchronised record did not come in time.
inline constexpr int32_t kTriggerTimeUnavailable = static_cast<int32_t>(0xBFFA2003u);
inline constexpr const char* kTriggerTimeUnavailableConstant =
    "((((-2147483647L-1) + 0x3FFA0000L) + 0x2000) + 3L)";
// The device does not support the operation.
inline constexpr int32_t kNotSupported = static_cast<int32_t>(0xBFFA0011u);
inline constexpr const char* kNotSupportedConstant = "(((-2147483647L-1) + 0x3FFA0000L) + 0x11)";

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

}  // namespace vusdo::sessionErrors
