// Error description files: line-oriented XML documents whose <vuerror code="...">
// entries hold the static description of a status code.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/status/Status.h"
#include "support/vuhtl/String.h"

namespace vuxlator {

// Longest line read at once; a longer line is handled as several lines.
inline constexpr int kErrorFileLineLength = 1023;

// Sets out to the text of the first entry of stream whose code equals code,
// trailing carriage returns and line feeds removed; out stays empty without an
// error when the stream is not an error description document or has no such
// entry.
void findErrorDescriptionInStream(std::FILE* stream, int32_t code, vuhtl::String& out,
                                  vuerr::Status& status) noexcept;

// The same for the file at path; a file that cannot be opened gives -52006.
void findErrorDescriptionInFile(const char* path, int32_t code, vuhtl::String& out,
                                vuerr::Status& status) noexcept;

// Reads the code of an opening line the way "%i" does (decimal, 0x hexadecimal
// or 0 octal, signed) but through 64 bits, reduced to the low 32 bits, so that
// codes such as 0xBFFA0010 are read without overflow. Returns the conversion
// count of "%i" (1, 0, or -1 when only whitespace was left).
int readEntryCode(const char* text, int32_t& code) noexcept;

}  // namespace vuxlator
