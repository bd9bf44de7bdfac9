// Utility functions for the translator scripts. The Lua-facing functions keep no
// C++ objects with destructors on their frames (Lua errors unwind with longjmp);
// the work is done by helpers that hand back a malloc'ed text.
#include "support/vuxlatorlua/UtilsModule.h"

#include <cstdlib>
#include <cstring>

#include "support/vumxl/CodeMapping.h"
#include "support/vuxlator/ErrorDescriptionSearch.h"
#include "support/vuxlator/Languages.h"
#include "support/vuxlatorlua/PathExpansion.h"

namespace vuxlatorlua {

namespace {

// The outcome of a utility operation: a text (null for nil) or, when failed,
// the failing status's context JSON. Either text is malloc'ed.
struct Outcome {
    char* text = nullptr;
    bool failed = false;
};

char* duplicate(const char* text) noexcept {
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(size));
    if (copy != nullptr) std::memcpy(copy, text, size);
    return copy;
}

// Runs an operation that fills a text; an empty result is nil when emptyIsNil.
template <typename Operation>
Outcome run(Operation operation, bool emptyIsNil) noexcept {
    Outcome outcome;
    vuerr::Status status;
    vuhtl::String result;
    operation(result, status);
    if (status.isError()) {
        outcome.failed = true;
        outcome.text = duplicate(status.json != nullptr ? status.json : "{}");
    } else if (!(emptyIsNil && result.empty())) {
        outcome.text = duplicate(result.c_str());
        if (outcome.text == nullptr) {
            outcome.failed = true;
            outcome.text = duplicate("out of memory");
        }
    }
    status.release();
    return outcome;
}

// Pushes the outcome's text (or nil) and frees it; a failure raises its text.
int finish(lua_State* L, Outcome outcome) {
    if (outcome.text == nullptr) {
        if (outcome.failed) return luaL_error(L, "out of memory");
        lua_pushnil(L);
        return 1;
    }
    lua_pushstring(L, outcome.text);
    std::free(outcome.text);
    if (outcome.failed) return lua_error(L);
    return 1;
}

int32_t checkCode(lua_State* L, int index) {
    return static_cast<int32_t>(static_cast<uint64_t>(luaL_checkinteger(L, index)));
}

int mbsToUtf8(lua_State* L) {
    luaL_checkinteger(L, 1);
    luaL_checkstring(L, 2);
    lua_pushvalue(L, 2);  // texts are UTF-8 already on this platform
    return 1;
}

int lookupVariableFn(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    size_t length = 0;
    const char* variable = luaL_checklstring(L, 2, &length);
    return finish(
        L, run([&](vuhtl::String& out,
                   vuerr::Status& status) { lookupVariable(name, variable, length, out, status); },
               false));
}

int expandPathFn(lua_State* L) {
    const char* name = luaL_checkstring(L, 1);
    const char* path = luaL_checkstring(L, 2);
    return finish(L, run([&](vuhtl::String& out,
                             vuerr::Status& status) { expandPath(name, path, out, status); },
                         false));
}

int convertLangToDir(lua_State* L) {
    const auto language = static_cast<int32_t>(luaL_checkinteger(L, 1));
    return finish(L, run(
                         [&](vuhtl::String& out, vuerr::Status& status) {
                             out.assignCString(vuxlator::languageDirName(language, status), status);
                         },
                         false));
}

int findFromErrorsDir(lua_State* L) {
    const char* directory = luaL_checkstring(L, 1);
    const int32_t code = checkCode(L, 2);
    const auto language = static_cast<int32_t>(luaL_checkinteger(L, 3));
    return finish(L, run(
                         [&](vuhtl::String& out, vuerr::Status& status) {
                             vuxlator::findErrorDescriptionFromErrorsDir(directory, code, language,
                                                                         out, status);
                         },
                         true));
}

// Also serves findErrorDescriptionFromFile, which searches its path as a directory.
int findFromDir(lua_State* L) {
    const char* directory = luaL_checkstring(L, 1);
    const int32_t code = checkCode(L, 2);
    return finish(L, run(
                         [&](vuhtl::String& out, vuerr::Status& status) {
                             vuxlator::findErrorDescriptionFromDir(directory, code, out, status);
                         },
                         true));
}

int unmapErrorCode(lua_State* L) {
    lua_pushinteger(L, vumxl::unmapErrorCode(checkCode(L, 1)));
    return 1;
}

}  // namespace

int openUtils(lua_State* L) {
    static const luaL_Reg kFunctions[] = {
        {"mbsToUtf8", &mbsToUtf8},
        {"lookupVariable", &lookupVariableFn},
        {"expandPath", &expandPathFn},
        {"convertLangToDir", &convertLangToDir},
        {"findErrorDescriptionFromErrorsDir", &findFromErrorsDir},
        {"findErrorDescriptionFromDir", &findFromDir},
        {"findErrorDescriptionFromFile", &findFromDir},
        {nullptr, nullptr},
    };
    luaL_register(L, "vuxlatorluautils", kFunctions);
    return 1;
}

void registerUnmapErrorCode(lua_State* L) {
    lua_register(L, "vumxl_unmapErrorCode", &unmapErrorCode);
}

}  // namespace vuxlatorlua
