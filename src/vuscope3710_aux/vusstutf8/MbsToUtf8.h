// Converts text in the process's multibyte encoding (its current locale) to UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace vusstutf8 {

// 0 with out = the UTF-8 text (pure ASCII is copied without consulting the
// locale; a null or empty text leaves out unchanged); -52002 when asciiOnly and
// a byte is above 127; -52027 when the locale rejects the text; -52000 when
// memory is exhausted. out is unchanged on every failure.
int32_t mbsToUtf8(const char* text, bool asciiOnly, std::string* out);

}  // namespace vusstutf8
