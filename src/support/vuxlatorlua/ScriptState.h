// Creation of a script translator's Lua state: standard libraries and the C
// modules, the embedded scripts in package.preload, and the environment set-up.
#pragma once

#include "support/status/Status.h"
#include "support/vuxlator/XlatorDebug.h"
#include "support/vuxlatorlua/Lua.h"

namespace vuxlatorlua {

// A ready state, or null with -52000 or -52003 in status.
lua_State* createScriptState(const char* name, const char* registrationInfo,
                             vuerr::Status& status) noexcept;

// Raises -52003 with "internal_error" {"api":"lua","code":result,"string":message}
// ("string" left out when message is null) and "vuxlatorlua_debug" {members}.
void raiseLuaFailure(vuerr::Status& status, int result, const char* message,
                     vuxlator::DebugMembers members) noexcept;

}  // namespace vuxlatorlua
