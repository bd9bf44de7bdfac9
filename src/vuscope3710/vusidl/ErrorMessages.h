// The driver's error texts: the session language, the message of one status
// code in a language, and the composed error text of a session (primary and
// secondary message, elaboration), copied by the IVI buffer rule.
#pragma once

#include <cstdint>

#include "ivi.h"
#include "support/vuhtl/String.h"

namespace vusidl {

// Reads the session's language attribute; on success language becomes the
// index (0-5; anything else gives 0). Returns the read's status.
int32_t getSessionLanguage(ViSession session, int32_t& language) noexcept;
// The message of code rendered in language into text; returns the rendering's status.
int32_t getErrorMessage(int32_t code, int32_t language, vuhtl::String& text) noexcept;
int32_t getErrorMessageForSession(ViSession session, int32_t code, vuhtl::String& text) noexcept;
// The message of code (in the session's language when session is not 0) into
// buffer by the buffer rule; a negative size copies the whole text.
int32_t copyErrorMessage(ViSession session, int32_t code, int32_t language, int32_t size,
                         char* buffer) noexcept;
// Buffer rule: 0 when text and NUL fit, else length + 1 with the text cut to
// size - 1 bytes and a NUL; size 0 or no buffer only asks for the size.
int32_t copyToBuffer(char* buffer, uint32_t size, const vuhtl::String& text) noexcept;
// Appends the message of code; returns 0 or -52000.
int32_t appendErrorMessage(vuhtl::String& text, int32_t language, int32_t code) noexcept;
// The session's error text: primary message, "\n\n" secondary message (unless
// it only names a parameter position and those are skipped), "\n\n"
// elaboration; at most 1023 bytes. A size query never clears the session's
// error information.
int32_t composeErrorText(ViSession session, int32_t language, int32_t* code, int32_t size,
                         char* buffer, ViBoolean fetchErrorInfo,
                         ViBoolean skipParameterPosition) noexcept;
// composeErrorText in the session's language (when it can be read) or the given
// one (6 counts as English); a non-zero size without a buffer gives 0xBFFA000F.
int32_t getErrorText(ViSession session, int32_t language, int32_t* code, int32_t size,
                     char* buffer, ViBoolean fetchErrorInfo,
                     ViBoolean skipParameterPosition) noexcept;
// Whether language is in list, which ends with -1.
ViBoolean isLanguageInList(int32_t language, const int32_t* list) noexcept;

}  // namespace vusidl
