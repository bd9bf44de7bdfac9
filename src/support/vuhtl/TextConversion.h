// Conversions between the process's multibyte encoding, UTF-8 and UTF-16.
#pragma once

#include <cstdint>

#include "support/vuhtl/BackInserter.h"

namespace vuhtl {

// Appends one code point as 1 to 4 bytes of UTF-8.
void appendUtf8CodePoint(uint32_t codePoint, BackInserter<char> inserter);

}  // namespace vuhtl

namespace vusstutf8 {

// Appends text as UTF-8. Pure ASCII is copied; other text is refused with -52002
// when asciiOnly is set, else converted through the process locale (-52027 when
// that fails, -52000 without memory for the wide text). Returns 0 on success;
// failures while appending go to the inserter's status.
int32_t convertMbsToUtf8(const char* text, bool asciiOnly, vuhtl::BackInserter<char> inserter);

// Appends UTF-8 text in the process's multibyte encoding. Pure ASCII is
// copied; other text must be well-formed UTF-8 (no invalid lead byte, missing
// continuation, overlong form, surrogate, value above U+10FFFF or sequence cut
// short by the end: -52027), is refused with -52002 when asciiOnly is set and
// is converted through the process locale (-52027 when that fails, -52000
// without memory). Returns 0 on success; failures while appending go to the
// inserter's status.
int32_t convertUtf8ToMbs(const char* text, bool asciiOnly, vuhtl::BackInserter<char> inserter);

// Whether [first, last) is well-formed UTF-8 by the rules above.
bool isWellFormedUtf8(const unsigned char* first, const unsigned char* last) noexcept;

// Decodes UTF-8 in [first, last) and appends UTF-16 code units (one per element).
// Continuation bytes are not checked; a byte that starts no sequence, or a
// sequence cut short by the end of the input, gives one unit of its own value.
vuhtl::BackInserter<wchar_t> utf8ToUtf16(const char* first, const char* last,
                                         vuhtl::BackInserter<wchar_t> inserter);

}  // namespace vusstutf8
