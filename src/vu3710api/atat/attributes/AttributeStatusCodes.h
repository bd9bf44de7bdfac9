// The status codes that the attribute framework raises, under their framework
// names (defined in the device's one table of codes), and the guard that keeps
// a refusal from ever carrying the success code.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace atat {

inline constexpr int32_t kErrorAttributeNotFound = vucodes::kAttributeNotFound.code;
inline constexpr int32_t kErrorAttributeNotSettable = vucodes::kAttributeNotSettable.code;
inline constexpr int32_t kErrorWrongAttributeType = vucodes::kWrongAttributeType.code;
inline constexpr int32_t kErrorInternalError = vucodes::kInternalError.code;
inline constexpr int32_t kErrorDeviceIsRunning = vucodes::kDeviceIsRunning.code;
inline constexpr int32_t kErrorNotANumber = vucodes::kInvalidAttributeValue.code;

// A policy built with code 0 would refuse with a status that reads as
// success; such a policy refuses with the internal error instead.
constexpr int32_t refusalCode(int32_t code) noexcept {
    return code != 0 ? code : kErrorInternalError;
}

}  // namespace atat
