// Text conversions of the driver's session code: the locale's multibyte
// encoding to UTF-8 and to wide characters.
#pragma once

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vusstutf8 {

// Appends text as UTF-8 to out; -52002 for 8-bit text when asciiOnly, -52027
// for text the locale cannot convert, -52000 without memory.
void mbsToUtf8(const char* text, bool asciiOnly, vuhtl::String& out, vuerr::Status& status);

}  // namespace vusstutf8

namespace vuslid {

// The text in wide characters through the locale; 0xBFFA914D for a character
// the locale cannot convert.
void toWideString(const vuhtl::String& text, vuhtl::WString& out, vuerr::Status& status);

}  // namespace vuslid
