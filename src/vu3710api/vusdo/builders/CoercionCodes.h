// Status codes that the device's coercion rules raise besides the invalid-value
// code, each with the symbolic text its error context carries.
#pragma once

#include <cstdint>

namespace vusdo::coercionCodes {

// A reference clock source together with an external sample clock source.
inline constexpr int32_t kInvalidRefClkSrcGivenSampClkSrc = static_cast<int32_t>(0xBFFA90B1u);
inline constexpr const char* kInvalidRefClkSrcGivenSampClkSrcConstant =
    "vumxl::kErrorInvalidRefClkSrcGivenSampClkSrc";

// The records do not fit into the onboard memory.
inline constexpr int32_t kRecordTooLarge = static_cast<int32_t>(0xBFFA4003u);
inline constexpr const char* kRecordTooLargeConstant =
    "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 3L)";

// A Lockstep-synchronised trigger on an external sample clock.
inline constexpr int32_t kLockstepTriggerClockSource = static_cast<int32_t>(0xBFFA40B8u);
inline constexpr const char* kLockstepTriggerClockSourceConstant =
    "((((-2147483647L-1) + 0x3FFA0000L) + 0x4000) + 184L)";

// A value outside the list an attribute accepts.
inline constexpr int32_t kInvalidAttributeValue = static_cast<int32_t>(0xBFFA9126u);
inline constexpr const char* kInvalidAttributeValueConstant = "vumxl::kErrorInvalidAttributeValue";

// An internal inconsistency that no setting can cause.
inline constexpr int32_t kSoftwareFault = static_cast<int32_t>(0xBFFA9178u);
inline constexpr const char* kSoftwareFaultConstant = "vumxl::kErrorSoftwareFault";

}  // namespace vusdo::coercionCodes
