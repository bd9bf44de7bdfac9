// What the fetch and read operations of the driver object share besides its
// operations: recording a refusal.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// Records code as the session's error information, with the translated text
// of message (0: no text), and returns code.
ViStatus refuseFetch(ViSession vi, ViStatus code, int message = 0);

}  // namespace vuscopecommon
