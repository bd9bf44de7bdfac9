// The script translator's record and its calls into the scripts.
#include "support/vuxlatorlua/ScriptXlator.h"

#include <cstddef>
#include <cstring>
#include <new>

#include "support/status/Exception.h"
#include "support/vuxlatorlua/ScriptState.h"
#include "support/vuxlatorlua/UtilsModule.h"

namespace vuxlatorlua {

namespace {

// Puts a Lua state behind the callbacks of a translator record. The callbacks get a pointer to
// base and cast it back to ScriptXlator, which holds only while base is the first member, as
// checked here. A description request is packed into a ScriptCall and goes through protectedCall
// to callTranslator, which calls the script function; the one value left on the stack then becomes
// an allocated text or an error in the status. The calls on a record share its single Lua state,
// so they must not overlap.
static_assert(offsetof(ScriptXlator, base) == 0);

// Arguments of one protected call into the translator module.
struct ScriptCall {
    const char* function;  // "getStaticDesc" or "getDynamicDesc"
    int32_t code;
    const char* json;
    const char* format;
    uint32_t langAde;
};

// Protected: vuxlatorlua_xlator[function] (arguments...) with one result.
int callTranslator(lua_State* L) {
    const auto* call = static_cast<const ScriptCall*>(lua_touserdata(L, 1));
    lua_getglobal(L, "vuxlatorlua_xlator");
    lua_getfield(L, -1, call->function);
    int count = 0;
    // A non-null json selects the dynamic form. The script gets (code, language, ade) for a static
    // description and (json, language, ade, format) for a dynamic one.
    if (call->json != nullptr) {
        lua_pushstring(L, call->json);
        ++count;
    } else {
        lua_pushinteger(L, call->code);
        ++count;
    }
    lua_pushinteger(L, vuxlator::languageOf(call->langAde));
    lua_pushinteger(L, vuxlator::adeOf(call->langAde));
    count += 2;
    if (call->format != nullptr) {
        lua_pushstring(L, call->format);
        ++count;
    }
    lua_call(L, count, 1);
    return 1;
}

// Runs the call with vuxlatorlua_errHandler as message handler when defined;
// leaves exactly one value (the result or the message) on the stack.
int protectedCall(lua_State* L, const ScriptCall& call) {
    lua_getglobal(L, "vuxlatorlua_errHandler");
    int handler = 0;
    if (lua_isfunction(L, -1)) {
        // An absolute index is needed because lua_pcall looks the handler up after more values
        // have been pushed. It also lets the handler be removed from beneath the result later.
        handler = lua_gettop(L);
    } else {
        lua_pop(L, 1);
    }
    lua_pushcfunction(L, &callTranslator);
    lua_pushlightuserdata(L, const_cast<ScriptCall*>(&call));
    const int result = lua_pcall(L, 1, 1, handler);
    if (handler != 0) lua_remove(L, handler);
    return result;
}

// Copies the string on top of the stack into a buffer from allocate.
char* copyResult(lua_State* L, vuxlator::AllocateFn allocate, void* allocContext,
                 vuStatus* status) {
    // lua_tolstring gives null for values such as nil or a table, and these become an empty text.
    // Using the length instead of strlen keeps zero bytes inside a Lua string.
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (text == nullptr) {
        text = "";
        length = 0;
    }
    auto* buffer = static_cast<char*>(allocate(nullptr, length + 1, allocContext, status));
    // The buffer is filled only when the allocator returned one and left no error code in status.
    if (buffer == nullptr || status->code < 0) return buffer;
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
    return buffer;
}

// Counterpart of createScriptXlator: the record was allocated as a ScriptXlator, so it must be
// deleted as one and not through the base pointer.
void destroy(vuxlator::Xlator* xlator) {
    auto* script = reinterpret_cast<ScriptXlator*>(xlator);
    if (script->state != nullptr) lua_close(script->state);
    delete script;
}

char* getStaticDesc(vuxlator::Xlator* xlator, int32_t code, uint32_t langAde,
                    vuxlator::AllocateFn allocate, void* allocContext, vuStatus* status) {
    lua_State* L = reinterpret_cast<ScriptXlator*>(xlator)->state;
    const ScriptCall call{"getStaticDesc", code, nullptr, nullptr, langAde};
    const int result = protectedCall(L, call);
    char* text = nullptr;
    if (result == 0) {
        text = copyResult(L, allocate, allocContext, status);
    } else {
        raiseLuaFailure(vuerr::Status::from(*status), result, lua_tostring(L, -1),
                        {{"debug", "failed to get static desc"}});
    }
    // The pop comes last because the pointer from lua_tostring is only guaranteed while its value
    // is on the stack. It also keeps the stack level across calls.
    lua_pop(L, 1);
    return text;
}

char* getDynamicDesc(vuxlator::Xlator* xlator, const char* json, uint32_t langAde,
                     const char* format, vuxlator::AllocateFn allocate, void* allocContext,
                     vuStatus* status) {
    if (status->code < 0) return nullptr;
    lua_State* L = reinterpret_cast<ScriptXlator*>(xlator)->state;
    // A null json is passed as "", since callTranslator would otherwise take the request for a
    // static one and send the code instead.
    const ScriptCall call{"getDynamicDesc", 0, json != nullptr ? json : "",
                          format != nullptr ? format : "", langAde};
    const int result = protectedCall(L, call);
    char* text = nullptr;
    vuerr::Status& callerStatus = vuerr::Status::from(*status);
    if (result != 0) {
        raiseLuaFailure(callerStatus, result, lua_tostring(L, -1),
                        {{"debug", "failed to get dynamic desc"}});
    } else if (lua_isnumber(L, -1)) {
        // A number is a status code of the script.
        const auto code = static_cast<int32_t>(lua_tointeger(L, -1));
        // A script result of 0 leaves the status as it is and yields a null text; any other number
        // is offered to the status as its code.
        if (code != 0 && callerStatus.setCodeWithContext(
                             code, VUERR_CONTEXT_CODE("(int32_t)lua_tointeger(L, -1)"))) {
            vuxlator::appendDebugObject(callerStatus, "vuxlatorlua_debug",
                                        {{"debug", "failed to get dynamic desc"}});
        }
    } else {
        text = copyResult(L, allocate, allocContext, status);
    }
    lua_pop(L, 1);
    return text;
}

}  // namespace

vuxlator::Xlator* createScriptXlator(const char* name, const char* registrationInfo,
                                     vuerr::Status& status) noexcept {
    if (status.isError()) return nullptr;
    auto* script = new (std::nothrow) ScriptXlator{
        {vuxlator::kXlatorStructSize, &destroy, &getStaticDesc, &getDynamicDesc}, nullptr};
    if (script == nullptr) {
        // Not a silent null: the caller could not tell it from success.
        vuxlator::raiseDebug(status, vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"),
                             {{"debug", "failed to allocate xlator"}}, "vuxlatorlua_debug");
        return nullptr;
    }
    script->state = createScriptState(name, registrationInfo, status);
    // createScriptState has closed its state and set the status by now, so only the record remains
    // to be freed.
    if (script->state == nullptr) {
        delete script;
        return nullptr;
    }
    registerUnmapErrorCode(script->state);
    // The caller owns the record and has to release it through its destroy callback, which also
    // closes the Lua state.
    return &script->base;
}

// The cast is unchecked: apart from null, only records made by createScriptXlator may be passed.
lua_State* scriptState(vuxlator::Xlator* xlator) noexcept {
    return xlator != nullptr ? reinterpret_cast<ScriptXlator*>(xlator)->state : nullptr;
}

}  // namespace vuxlatorlua
