// The codes that the device's coercion rules raise besides the invalid-value
// code, under their coercion names; they are defined, with their error-constant
// texts, in the device's one table of status codes.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace vusdo::coercionCodes {

#define VU_COERCION_CODE_ALIAS(name)                                    \
    inline constexpr int32_t name = vucodes::name.code;                 \
    inline constexpr const char* name##Constant = vucodes::name.constant;
VU_COERCION_CODE_ALIAS(kInvalidRefClkSrcGivenSampClkSrc)
VU_COERCION_CODE_ALIAS(kRecordTooLarge)
VU_COERCION_CODE_ALIAS(kLockstepTriggerClockSource)
VU_COERCION_CODE_ALIAS(kInvalidAttributeValue)
VU_COERCION_CODE_ALIAS(kSoftwareFault)
#undef VU_COERCION_CODE_ALIAS

}  // namespace vusdo::coercionCodes
