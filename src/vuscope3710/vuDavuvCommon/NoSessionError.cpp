/*
 * Picks where an error is recorded: on the session if Ivi_ValidateSession accepts the handle,
 * otherwise on VI_NULL. The caller's status is returned unchanged.
 */
#include "vuDavuvCommon/NoSessionError.h"

namespace vuscopecommon {

ViStatus recordForNoSession(ViStatus status) noexcept {
    Ivi_SetErrorInfo(VI_NULL, VI_FALSE, status, 0, VI_NULL);
    return status;
}

ViStatus recordIfNoSession(ViSession vi, ViStatus status) noexcept {
    // The handle is validated only for errors, so successes and warnings skip that call.
    if (status < 0 && Ivi_ValidateSession(vi) < 0) recordForNoSession(status);
    return status;
}

ViStatus recordOnSessionOrNone(ViSession vi, ViStatus primary, ViStatus secondary) noexcept {
    const ViSession holder = Ivi_ValidateSession(vi) < 0 ? VI_NULL : vi;
    Ivi_SetErrorInfo(holder, VI_FALSE, primary, secondary, VI_NULL);
    return primary;
}

}  // namespace vuscopecommon
