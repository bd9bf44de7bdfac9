// The session's driver object as the attribute callbacks reach it: through
// the hidden attribute that holds it.
#pragma once

#include "ivi.h"
#include "vuDavuvCommon/SessionHelpers.h"

namespace vuscopecommon {

class cvuDavuvBasicImpl;

// Reads the driver object of vi (kDriverObjectAttribute). An engine error is returned with *object
// unchanged; a session without an object records 0xBFFA4001 and returns it;
// otherwise the read's status.
ViStatus getDriverObject(ViSession vi, cvuDavuvBasicImpl** object);

}  // namespace vuscopecommon
