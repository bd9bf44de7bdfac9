// The scripts' utility module "vuxlatorluautils": path variables, language
// directories and the error description searches; and the global
// vumxl_unmapErrorCode.
#pragma once

#include "support/vuxlatorlua/Lua.h"

namespace vuxlatorlua {

// Registers the global table "vuxlatorluautils".
int openUtils(lua_State* L);

// Defines the global function vumxl_unmapErrorCode (code) -> code.
void registerUnmapErrorCode(lua_State* L);

}  // namespace vuxlatorlua
