// The language of an IVI session's messages, read from the driver's hidden
// language attribute.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

// The driver's hidden attribute that holds the session's language index.
inline constexpr ViAttr kLanguageAttribute = 1199999;

// The session's language index (0 English .. 5 Simplified Chinese); 0 when the
// attribute cannot be read, and an unknown index counts as English.
uint32_t getSessionLanguage(ViSession vi) noexcept;

}  // namespace vuscopecommon
