// The description of a session's error information, for the messages of
// failed assertions (reading it clears the session's error information).
#pragma once

#include <string>

#include "vuDavuv3710.h"

inline std::string errorText(ViSession vi) {
    ViStatus code = 0;
    ViChar text[1024] = "";
    vuDavuv3710_GetError(vi, &code, sizeof text, text);
    return text;
}
