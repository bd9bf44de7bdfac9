// The texts of the engine's own status codes.
#pragma once

#include "ivi_types.h"

namespace ivistandin {

// The text of a status code; null for a code the engine does not know.
const char* engineMessage(ViStatus status) noexcept;

// Ivi_ParamPositionError: the code that names parameter n as the bad one.
ViStatus parameterPositionError(ViInt32 position) noexcept;

}  // namespace ivistandin
