// How the calibration data and its records' revision checks raise a code of
// the device's table of status codes.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace vuUmbraCalData {

// Raises error from line of source (a path without extension); the
// translator's ordered data holds text when it is not null, else nothing.
[[noreturn]] void raiseCalDataError(const vucodes::StatusCode& error, const char* source,
                                    uint32_t line, const char* text = nullptr);

}  // namespace vuUmbraCalData
