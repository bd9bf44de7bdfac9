# Writes a C++ source that embeds the translator's Lua scripts as byte arrays.
#   cmake -DOUTPUT=<file.cpp> -DSCRIPTS=<a.lua;b.lua;...> -P EmbedLuaScripts.cmake
# The scripts keep the order given: the translator host preloads them in it.
if(NOT OUTPUT OR NOT SCRIPTS)
  message(FATAL_ERROR "OUTPUT and SCRIPTS are required")
endif()

set(body "")
set(table "")
set(index 0)
foreach(script IN LISTS SCRIPTS)
  get_filename_component(name ${script} NAME)
  file(READ ${script} hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Break the byte list into lines of 16 values.
  string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND body "static const unsigned char kScript${index}[] = {\n    ${bytes}0x00};\n\n")
  string(APPEND table "    {\"${name}\", reinterpret_cast<const char*>(kScript${index}), ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated from the Lua sources of the message translator; do not edit.
#include \"support/vuxlatorlua/EmbeddedScripts.h\"

namespace vuxlatorlua {
namespace {

${body}}  // namespace

const EmbeddedScript kEmbeddedScripts[] = {
${table}};

const size_t kEmbeddedScriptCount = ${index};

}  // namespace vuxlatorlua
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
