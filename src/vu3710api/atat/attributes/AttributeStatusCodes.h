// Status codes that the attribute framework raises, and the guard that keeps a
// refusal from ever carrying the success code.
#pragma once

#include <cstdint>

namespace atat {

inline constexpr int32_t kErrorAttributeNotFound = static_cast<int32_t>(0xBFFA000Cu);
inline constexpr int32_t kErrorAttributeNotSettable = static_cast<int32_t>(0xBFFA000Du);
inline constexpr int32_t kErrorWrongAttributeType = static_cast<int32_t>(0xBFFA0014u);
inline constexpr int32_t kErrorInternalError = static_cast<int32_t>(0xBFFA4001u);
inline constexpr int32_t kErrorDeviceIsRunning = static_cast<int32_t>(0xBFFA4009u);
inline constexpr int32_t kErrorNotANumber = static_cast<int32_t>(0xBFFA9126u);

// A policy built with code 0 would refuse with a status that reads as
// success; such a policy refuses with the internal error instead.
constexpr int32_t refusalCode(int32_t code) noexcept {
    return code != 0 ? code : kErrorInternalError;
}

}  // namespace atat
