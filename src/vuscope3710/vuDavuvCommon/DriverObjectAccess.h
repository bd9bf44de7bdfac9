// The session's driver object as the attribute callbacks reach it: through
// the hidden attribute that holds it.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

class cvuDavuvBasicImpl;

// The hidden attribute that holds the driver object.
inline constexpr ViAttr kDriverObjectAttribute = 1100111;

// Reads the driver object of vi. An engine error is returned with *object
// unchanged; a session without an object records 0xBFFA4001 and returns it;
// otherwise the read's status.
ViStatus getDriverObject(ViSession vi, cvuDavuvBasicImpl** object);

}  // namespace vuscopecommon
