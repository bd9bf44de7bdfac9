// Every status code that the device library raises, defined once with the
// error-constant text its error context carries, and the one helper that
// raises a code from this table.
#pragma once

#include <cstdint>
#include <utility>

#include "support/status/Exception.h"

namespace vucodes {

// A code and the symbolic text ("error_constant") of its error contexts.
struct StatusCode {
    int32_t code;
    const char* constant;
};

// X(name, code, constant text)
#define VU_DEVICE_STATUS_CODES(X)                                                              \
    X(kInvalidValue, 0xBFFA0010u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x10)")                 \
    X(kNotSupported, 0xBFFA0011u, "(((-2147483647L-1) + 0x3FFA0000L) + 0x11)")                 \
    X(kRecordTimestampsMissing, 0xBFFA2003u,                                                   \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x2000)+0x0003L)")                                 \
    X(kAttributeNotFound, 0xBFFA000Cu, "errorAttributeNotFound")                               \
    X(kAttributeNotSettable, 0xBFFA000Du, "errorCode")                                         \
    X(kAliasOfItself, 0xBFFA000Fu, "errorCode")                                                \
    X(kWrongAttributeType, 0xBFFA0014u, "errorWrongAttributeType")                             \
    X(kInternalError, 0xBFFA4001u, "errorInternalError")                                       \
    X(kRecordTooLarge, 0xBFFA4003u, "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 3L)")      \
    X(kDeviceIsRunning, 0xBFFA4009u, "errorDeviceIsRunning")                                   \
    X(kStartTimestampMissing, 0xBFFA4016u,                                                     \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 22L)")                                   \
    X(kVerticalRangeTooLarge, 0xBFFA4074u,                                                     \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 116L)")                                  \
    X(kVerticalOffsetOutOfRange, 0xBFFA4075u,                                                  \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 117L)")                                  \
    X(kDramFailed, 0xBFFA8308u, "hsaiConfigErrors::kErrorDram")                                \
    X(kLockstepTriggerClockSource, 0xBFFA40B8u,                                                \
      "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 184L)")                                  \
    X(kInvalidRefClkSrcGivenSampClkSrc, 0xBFFA90B1u,                                           \
      "vumxl::kErrorInvalidRefClkSrcGivenSampClkSrc")                                          \
    X(kSampleClockNotLocked, 0xBFFA90E8u, "vumxl::kErrorSampClkDCMLock")                       \
    X(kInvalidAttributeValue, 0xBFFA9126u, "vumxl::kErrorInvalidAttributeValue")               \
    X(kSoftwareFault, 0xBFFA9178u, "vumxl::kErrorSoftwareFault")

#define VU_DEVICE_STATUS_CODE(name, value, text) \
    inline constexpr StatusCode name{static_cast<int32_t>(value), text};
VU_DEVICE_STATUS_CODES(VU_DEVICE_STATUS_CODE)
#undef VU_DEVICE_STATUS_CODE

// The error context of a raise site named by its source (without extension)
// and line, for code.
inline vuerr::ErrorContext contextOf(const StatusCode& code, const char* source,
                                     uint32_t line) noexcept {
    return vuerr::ErrorContext{source, line, vuerr::libraryComponentName(), code.constant};
}

// Raises code from line of source; write(vuxlator::json1::OrderedDataWriter&)
// appends the entries for this library's translator.
template <typename Write>
[[noreturn]] void raise(const StatusCode& code, const char* source, uint32_t line, Write&& write) {
    vuerr::throwError(code.code, contextOf(code, source, line), std::forward<Write>(write));
}

}  // namespace vucodes
