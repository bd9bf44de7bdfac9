// The IVI engine wrapper's error convention: an engine error becomes a thrown
// vuerr::Exception naming the wrapper's source, a warning is recorded in the
// session's IVI error information.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace miivi {

// Throws status (negative) with the wrapper's context at line: error constant
// "error", the translator named, no ordered data.
[[noreturn]] void raiseEngineStatus(ViStatus status, uint32_t line);

// Ivi_SetErrorInfo(session, overwrite 0, warning, 0, no elaboration); its
// result is ignored.
void recordEngineWarning(ViSession session, ViStatus warning) noexcept;

}  // namespace miivi
