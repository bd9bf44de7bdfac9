// The error of a call on a handle that names no open session (never opened,
// or closed): such a handle has no error information to hold it, so the error
// goes to the error information of no session, the calling thread's, where
// vuDavuv3710_GetError finds it on VI_NULL and on the dead handle.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// Records status as the error information of no session (an earlier error
// recorded there is kept); returns status.
ViStatus recordForNoSession(ViStatus status) noexcept;

// recordForNoSession when status is an error and vi names no open session;
// returns status.
ViStatus recordIfNoSession(ViSession vi, ViStatus status) noexcept;

// Records primary (with secondary) in vi's error information, or in that of
// no session when vi names no open session (an earlier error is kept either
// way); returns primary.
ViStatus recordOnSessionOrNone(ViSession vi, ViStatus primary, ViStatus secondary = 0) noexcept;

}  // namespace vuscopecommon
