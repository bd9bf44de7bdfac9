// The translator's Lua scripts, compiled into the library (the table is
// generated at build time from the Lua sources).
#pragma once

#include <cstddef>

namespace vuxlatorlua {

struct EmbeddedScript {
    const char* name;  // file name, e.g. "mxlator.lua"
    const char* text;
    size_t size;
};

// In preload order.
extern const EmbeddedScript kEmbeddedScripts[];
extern const size_t kEmbeddedScriptCount;

}  // namespace vuxlatorlua
