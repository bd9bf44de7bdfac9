// How the fetch data path raises its status codes.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace vusdo::fetchErrors {

// Raises one of the conversion's codes of the device's table
// (kWritePositionBeyondEnd, kTooFewModifiers, kNullPointer,
// kUnsupportedSampleWidth, kNoChannels) with this library's translator.
[[noreturn]] void raiseConversionError(const vucodes::StatusCode& code, uint32_t line);

// Raises the invalid-parameter platform code (-52005) with the English
// explanation under "vusdo_debug".
[[noreturn]] void raiseInvalidParameter(const char* explanation, uint32_t line);

}  // namespace vusdo::fetchErrors
