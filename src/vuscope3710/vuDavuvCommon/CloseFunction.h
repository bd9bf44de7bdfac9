// The process-wide function that closes a driver session at another opener's
// request; every session registration hands the current one to the session
// table.
#pragma once

#include "vuslid/AutoCloseKey.h"

namespace vuscopecommon {

vuslid::CloseFunction closeFunctionPointer() noexcept;
// Replaces the function; null is refused with -52003 (nothing changes).
int32_t setCloseFunctionPointer(vuslid::CloseFunction close) noexcept;

}  // namespace vuscopecommon
