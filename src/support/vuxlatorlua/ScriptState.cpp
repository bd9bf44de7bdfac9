// Lua state of a script translator.
#include "support/vuxlatorlua/ScriptState.h"

#include <cstdio>
#include <cstring>

#include "support/status/Exception.h"
#include "support/vuxlatorlua/EmbeddedScripts.h"
#include "support/vuxlatorlua/StdintModule.h"
#include "support/vuxlatorlua/UtilsModule.h"

namespace vuxlatorlua {

namespace {

// Builds a Lua state in three stages whose order matters: the libraries, then the embedded scripts
// compiled into package.preload, then the set-up script that requires one of them. Each stage does
// its Lua work inside a function run by lua_pcall, because a Lua error raised outside a protected
// call ends the process. Arguments and results cross that boundary as light userdata pointing to
// the caller's locals, which outlive the call. A stage that fails reports through raiseLuaFailure
// and returns false, and createScriptState then closes the state.
struct Library {
    const char* name;
    lua_CFunction open;
};

// In opening order.
const Library kLibraries[] = {
    {"", &luaopen_base},
    {LUA_LOADLIBNAME, &luaopen_package},
    {LUA_TABLIBNAME, &luaopen_table},
    {LUA_IOLIBNAME, &luaopen_io},
    {LUA_OSLIBNAME, &luaopen_os},
    {LUA_STRLIBNAME, &luaopen_string},
    {LUA_MATHLIBNAME, &luaopen_math},
    {LUA_DBLIBNAME, &luaopen_debug},
    {"lfs", &luaopen_lfs},
    {"stdint", &openStdint},
    {"cjson", &luaopen_cjson},
    {"vuxlatorluautils", &vuxlatorlua::openUtils},
};

// Protected: calls the opening function (argument 1) with the library name
// (argument 2); a module table that the library did not record itself is
// recorded in package.loaded so that scripts can require it.
int openLibrary(lua_State* L) {
    const char* name = lua_tostring(L, 2);
    lua_pushvalue(L, 1);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    // The base library is listed with an empty name, so there is no key to record it under.
    if (name[0] == '\0' || !lua_istable(L, -1)) return 0;
    lua_getglobal(L, LUA_LOADLIBNAME);
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, "loaded");
    if (!lua_istable(L, -1)) return 0;
    lua_getfield(L, -1, name);
    // The stack now holds the module, package, loaded and the looked-up field. That makes the
    // module index -4, and once its copy is pushed, loaded is at -3. An entry the library made
    // itself is kept.
    if (lua_isnil(L, -1)) {
        lua_pushvalue(L, -4);
        lua_setfield(L, -3, name);
    }
    return 0;
}

// Carries script failures out of preloadScripts without raising a Lua error, so one script that
// does not compile does not keep the later ones from being tried and reported.
struct PreloadResult {
    bool failed = false;
};

// The part of name before its last '.', when the extension is "lua" or "luac".
bool moduleName(const char* file, char* out, size_t size) {
    const char* dot = std::strrchr(file, '.');
    if (dot == nullptr || (std::strcmp(dot, ".lua") != 0 && std::strcmp(dot, ".luac") != 0))
        return false;
    const size_t length = static_cast<size_t>(dot - file);
    // The terminator needs a byte too: with the 256-byte buffer of preloadScripts a name of 255
    // characters fits and one of 256 is refused.
    if (length + 1 > size) return false;
    std::memcpy(out, file, length);
    out[length] = '\0';
    return true;
}

// Protected: compiles every embedded script into package.preload.
int preloadScripts(lua_State* L) {
    auto* result = static_cast<PreloadResult*>(lua_touserdata(L, 1));
    lua_getglobal(L, LUA_LOADLIBNAME);
    lua_getfield(L, -1, "preload");
    for (size_t i = 0; i < kEmbeddedScriptCount; ++i) {
        const EmbeddedScript& script = kEmbeddedScripts[i];
        char name[256];
        if (!moduleName(script.name, name, sizeof name)) continue;
        // This only compiles the script. The resulting function runs when some script first
        // requires the module, so scripts may require each other whatever their order in the
        // table.
        if (luaL_loadbuffer(L, script.text, script.size, script.name) != 0) {
            std::fprintf(stderr, "ERROR: Failed to load \"%s\": %s\n", script.name,
                         lua_tostring(L, -1));
            // Dropping the message puts the preload table back on top, where the lua_setfield of
            // the next round expects it at -2.
            lua_pop(L, 1);
            result->failed = true;
            continue;
        }
        lua_setfield(L, -2, name);
    }
    return 0;
}

// Borrows both strings for the length of the protected call; setUp replaces null by "" before
// filling it in.
struct SetupArguments {
    const char* name;
    const char* registrationInfo;
};

// Protected: require "vuxlatorlua", then vuxlatorlua_setupEnv (name, registrationInfo).
int setupEnvironment(lua_State* L) {
    const auto* arguments = static_cast<const SetupArguments*>(lua_touserdata(L, 1));
    lua_getglobal(L, "require");
    lua_pushstring(L, "vuxlatorlua");
    // The module's result is dropped. What counts is that running it defines the global
    // vuxlatorlua_setupEnv, which is therefore looked up only afterwards.
    lua_call(L, 1, 0);
    lua_getglobal(L, "vuxlatorlua_setupEnv");
    lua_pushstring(L, arguments->name);
    lua_pushstring(L, arguments->registrationInfo);
    lua_call(L, 2, 0);
    return 0;
}

bool openLibraries(lua_State* L, vuerr::Status& status) {
    for (const Library& library : kLibraries) {
        lua_pushcfunction(L, &openLibrary);
        lua_pushcfunction(L, library.open);
        lua_pushstring(L, library.name);
        const int result = lua_pcall(L, 2, 0, 0);
        if (result != 0) {
            raiseLuaFailure(status, result, lua_tostring(L, -1),
                            {{"debug", "failed to load lua lib"}, {"lib", library.name}});
            return false;
        }
    }
    return true;
}

bool preload(lua_State* L, vuerr::Status& status) {
    PreloadResult result;
    lua_pushcfunction(L, &preloadScripts);
    lua_pushlightuserdata(L, &result);
    const int code = lua_pcall(L, 1, 0, 0);
    if (code != 0) {
        raiseLuaFailure(status, code, lua_tostring(L, -1),
                        {{"debug", "failed to add embedded modules to preload table"}});
        return false;
    }
    // The protected call itself succeeded here, so there is no Lua message to pass on; the details
    // of each script went to stderr, and the code 1 is supplied by hand.
    if (result.failed) {
        raiseLuaFailure(status, 1, nullptr,
                        {{"debug", "failed to add embedded modules to preload table"}});
        return false;
    }
    return true;
}

bool setUp(lua_State* L, const char* name, const char* registrationInfo, vuerr::Status& status) {
    SetupArguments arguments{name != nullptr ? name : "",
                             registrationInfo != nullptr ? registrationInfo : ""};
    lua_pushcfunction(L, &setupEnvironment);
    lua_pushlightuserdata(L, &arguments);
    const int result = lua_pcall(L, 1, 0, 0);
    if (result != 0) {
        raiseLuaFailure(status, result, lua_tostring(L, -1),
                        {{"debug", "lua setupEnv failed"},
                         {"name", arguments.name},
                         {"registrationInfo", arguments.registrationInfo}});
        return false;
    }
    return true;
}

}  // namespace

void raiseLuaFailure(vuerr::Status& status, int result, const char* message,
                     vuxlator::DebugMembers members) noexcept {
    // The context objects are written only when the code was really set; otherwise they would be
    // added to a context that belongs to something else.
    if (!status.setCodeWithContext(
            vuerr::kSoftwareFault,
            VUERR_CONTEXT_CODE("vuapalerr_softwareFaultAPALInternalUseOnly")))
        return;
    auto writer = vuerr::StatusContextWriter::openForStatus(status);
    writer.addObject("internal_error").addStringMember("api", "lua").addIntMember("code", result);
    if (message != nullptr) writer.addStringMember("string", message);
    writer.closeObject();
    vuxlator::appendDebugObject(status, "vuxlatorlua_debug", members);
}

lua_State* createScriptState(const char* name, const char* registrationInfo,
                             vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    lua_State* L = luaL_newstate();
    if (L == nullptr) {
        vuxlator::raiseDebug(status, vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"),
                             {{"debug", "failed to create lua state"}}, "vuxlatorlua_debug");
        return nullptr;
    }
    // The && chain stops at the first failing stage, which has already filled in status. Closing
    // the state releases all that the earlier stages created in it.
    if (openLibraries(L, status) && preload(L, status) && setUp(L, name, registrationInfo, status))
        return L;
    lua_close(L);
    return nullptr;
}

}  // namespace vuxlatorlua
