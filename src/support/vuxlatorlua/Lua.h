// The Lua 5.1 C API and the C modules the translator opens (the Debian packages'
// headers, which are C headers).
#pragma once

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>

#include <lfs.h>
#include <lua-cjson.h>
}
