// The construction check every synchronisation primitive makes of the FPGA
// subsystem it is handed: its identifier and the version of its map.
#pragma once

#include <cstdint>

#include "codes/DeviceStatusCodes.h"

namespace vuifw {
class Context;
}

namespace vusyncidl {

// Key of the English explanation in the context of the primitives' errors.
inline constexpr const char* kDebugKey = "vusyncidl_debug";

// Raises code from line of source with text under kDebugKey.
[[noreturn]] inline void raiseSyncError(const vucodes::StatusCode& code, const char* source,
                                        uint32_t line, const char* text) {
    vucodes::raiseWithDebugText(code, source, line, kDebugKey, text);
}

// Throws -52003 with mismatchText (from mismatchLine of source) when
// subsystem's 16-bit identifier is not id (the instance is not compared), then
// the error of subsystem's strict check of the map's (version, oldest
// compatible).
void checkSubsystem(vuifw::Context& subsystem, uint16_t id, uint16_t mapVersion,
                    uint16_t mapOldestCompatible, const char* source, const char* mismatchText,
                    uint32_t mismatchLine = 25);

}  // namespace vusyncidl
