// The error-reporting operations behind the driver's error exports: message
// texts of status codes in a language, the session's error text, the
// elaboration of a code, the error handler's fixed layout and the global
// language used when no session is at hand.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

// Size of the error handler's text buffer, with its NUL.
inline constexpr size_t kErrorHandlerMessageSize = 642;
// Size of error_message's buffer, with its NUL.
inline constexpr size_t kErrorMessageSize = 256;

// The process-wide language (0 at load), stored unchecked.
int32_t getGlobalLanguage() noexcept;
void setGlobalLanguage(int32_t language) noexcept;
// Languages the driver accepts from a caller (0, 3, 1, 2, 6); any other is 0.
int32_t validateLanguage(int32_t language) noexcept;
// The graphical environment's language after validateLanguage.
int32_t hostLanguage() noexcept;

// The message of code (in the session's language when vi is not 0, else in
// language) copied by the buffer rule: the needed size (length + 1) for size 0
// or a null buffer, or a text that was cut; else 0; a negative size copies it
// all. A failing translation returns its status.
ViStatus getErrorMessageWithLanguage(ViSession vi, ViStatus code, ViInt32 size, ViChar* buffer,
                                     int32_t language) noexcept;

// The message of code (the session's language, or the global one for vi 0)
// into message (at most 256 bytes, the last one NUL); a non-zero translation
// status is recorded as error information and returned.
ViStatus errorMessage(ViSession vi, ViStatus code, ViChar* message) noexcept;

// The message of code in the session's language into buffer: a null buffer
// gives 0xBFFA4001 and size 0 gives 0xBFFA000F (both recorded); a negative
// size copies the whole text; otherwise at most size - 1 characters and a NUL.
ViStatus getElaborationString(ViSession vi, ViStatus code, ViInt32 size, ViChar* buffer) noexcept;

// The session's error text (primary, secondary, elaboration) in language,
// under the session lock; a buffer read clears the error information, a size
// query (size 0) leaves it. *code receives the primary code. For a handle
// that is no open session, the error information of no session.
ViStatus getErrorInfoText(ViSession vi, ViStatus* code, ViInt32 size, ViChar* description,
                          int32_t language) noexcept;

// "<Error|Warning> <code as 64-bit hex>[ <occurred at> <source>].\n\n<Error
// description:>  \n" followed by the session's error text (or, without a valid
// session, the code's message), cut to 641 characters and a NUL.
ViStatus errorHandler(ViSession vi, ViStatus code, const char* source, ViChar* errorMessage) noexcept;

// The shape of the graphical environment's forms of other exports: clears the
// error information of no session, runs operation (returning a ViStatus) and
// returns its status. A non-zero status also fills (size, text) with the
// error text of no session in the environment's language; what the caller
// passed for the text (none, a size query) never changes the status.
template <typename Operation>
ViStatus runHostForm(Operation&& operation, ViInt32 size, ViChar* text) noexcept {
    Ivi_ClearErrorInfo(VI_NULL);
    const int32_t language = hostLanguage();
    const ViStatus status = operation();
    if (status == 0) return 0;
    ViStatus primary = 0;
    getErrorInfoText(VI_NULL, &primary, size, text, language);
    return status;
}

}  // namespace vuscopecommon
