// Creation of the driver's IVI session: the session language is taken out of
// the option string's DriverSetup (or the session's own DriverSetup), logical
// names are resolved by the engine, and the session gets its hidden language
// attribute.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/vuhtl/String.h"

namespace vusidl {

// The session languages the driver supports (English, Japanese, French,
// German, and 6 for none), ended by -1.
inline constexpr int32_t kSupportedLanguages[] = {0, 3, 1, 2, 6, -1};

// Creates the session of driverName on resource. session is always written (0
// without a session) and language is the session's language at every return.
// A DriverSetup language that is known but not supported leaves the session
// created and gives 0xBFFA004C with error information naming the language.
int32_t newSpecificDriverSession(const char* driverName, const char* resource,
                                 const char* optionString, vuhtl::String& resourceOut,
                                 vuhtl::String& optionsOut, ViSession* session,
                                 ViBoolean* isLogicalName, int32_t* language,
                                 const int32_t* supportedLanguages) noexcept;

}  // namespace vusidl
