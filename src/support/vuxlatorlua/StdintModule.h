// The scripts' 64-bit integer module "stdint": the constructors u64 and i64 and
// the arithmetic, comparison and printing of their values.
#pragma once

#include "support/vuxlatorlua/Lua.h"

namespace vuxlatorlua {

// Registers the global table "stdint" and the metatables "u64" and "i64".
int openStdint(lua_State* L);

}  // namespace vuxlatorlua
