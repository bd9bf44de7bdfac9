// Running Lua snippets in the tests of the script translator.
#pragma once

#include <string>

#include "support/vuxlatorlua/Lua.h"

namespace vutest {

struct LuaResult {
    bool ok;
    std::string text;  // tostring of the first result, or the error message
};

// Runs chunk in L and converts its first result with tostring.
inline LuaResult runLua(lua_State* L, const std::string& chunk) {
    const int top = lua_gettop(L);
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "test") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
        LuaResult result{false, lua_tostring(L, -1) ? lua_tostring(L, -1) : ""};
        lua_settop(L, top);
        return result;
    }
    lua_getglobal(L, "tostring");
    lua_insert(L, -2);
    lua_call(L, 1, 1);
    LuaResult result{true, lua_tostring(L, -1) ? lua_tostring(L, -1) : ""};
    lua_settop(L, top);
    return result;
}

}  // namespace vutest
