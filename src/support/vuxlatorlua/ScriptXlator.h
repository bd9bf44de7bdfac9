// The script translator: a translator record whose descriptions are computed by
// the embedded Lua scripts in a Lua state of its own.
#pragma once

#include "support/status/Status.h"
#include "support/vuxlator/Xlator.h"
#include "support/vuxlatorlua/Lua.h"

namespace vuxlatorlua {

struct ScriptXlator {
    vuxlator::Xlator base;  // first: the record is used as an Xlator
    lua_State* state;
};

// Factory of script translator registrations: null at once when the status
// holds an error; creates the Lua state, loads the scripts and runs the
// environment set-up with name and registrationInfo.
vuxlator::Xlator* createScriptXlator(const char* name, const char* registrationInfo,
                                     vuerr::Status& status) noexcept;

// The Lua state of a script translator (for inspection).
lua_State* scriptState(vuxlator::Xlator* xlator) noexcept;

}  // namespace vuxlatorlua
