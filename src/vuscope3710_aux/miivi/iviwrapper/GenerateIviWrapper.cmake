# Writes the IVI engine wrapper from the preprocessed engine function table.
#   cmake -DLIST=<preprocessed IviEngineFunctionList> -DOUTPUT_DIR=<dir> -P GenerateIviWrapper.cmake
# Records: "@@OP kind @ result @ name @ (parameters)".
#
# Per engine function (Ivi_WriteInstrData and Ivi_ReadInstrData are not wrapped):
# - the operation's name: the engine name without "Ivi_" and underscores, in
#   lower camel case (Ivi_IOSession -> ioSession, IviDavuv_InterchangeCheck ->
#   iviDavuvInterchangeCheck);
# - session-bound unless its first parameter is not the session ([N]); the
#   wrapper puts its own session in front of the caller's arguments;
# - pass-through ([P]) when the result is not a status, for the two list
#   disposers and for the class-driver functions: the engine's result as it is;
# - otherwise checking, with a last parameter noThrow; the six operations whose
#   positive result is a buffer size ([S]) return it without recording it.

cmake_minimum_required(VERSION 3.25)

file(READ ${LIST} text)
string(REGEX REPLACE "[\r\n]+" " " text "${text}")
string(REPLACE "@@OP" ";" records "${text}")

set(skipped Ivi_WriteInstrData Ivi_ReadInstrData)
set(pass_names Ivi_DisposeInvalidationList Ivi_DisposeLogicalNamesList)
set(size_ops getAttributeViString getNextCoercionString getAttributeName getNthLogicalName
  getNextInterchangeCheckString getErrorMessageLocalized)

set(interface_ops "")
set(class_ops "")
set(definitions "")
set(count 0)
set(checking 0)
set(passing 0)
set(sessionless 0)

function(operation_name engine out)
  if(engine MATCHES "^Ivi_(.*)$")
    set(rest "${CMAKE_MATCH_1}")
  else()
    set(rest "${engine}")
  endif()
  string(REPLACE "_" "" rest "${rest}")
  if(rest MATCHES "^([A-Z]+)(.*)$")
    set(upper "${CMAKE_MATCH_1}")
    set(tail "${CMAKE_MATCH_2}")
    string(LENGTH "${upper}" n)
    if(n GREATER 1 AND tail MATCHES "^[a-z]")
      math(EXPR keep "${n} - 1")
      string(SUBSTRING "${upper}" 0 ${keep} lead)
      string(SUBSTRING "${upper}" ${keep} 1 last)
      string(TOLOWER "${lead}" lead)
      set(rest "${lead}${last}${tail}")
    else()
      string(TOLOWER "${upper}" upper)
      set(rest "${upper}${tail}")
    endif()
  endif()
  set(${out} "${rest}" PARENT_SCOPE)
endfunction()

foreach(record IN LISTS records)
  string(STRIP "${record}" record)
  if(record STREQUAL "")
    continue()
  endif()
  if(NOT record MATCHES "^([A-Z]+) @ ([^@]+) @ ([A-Za-z0-9_]+) @ \\((.*)\\)$")
    message(FATAL_ERROR "unexpected engine table record: ${record}")
  endif()
  set(result "${CMAKE_MATCH_2}")
  set(engine "${CMAKE_MATCH_3}")
  set(parameters "${CMAKE_MATCH_4}")
  string(STRIP "${result}" result)
  if(engine IN_LIST skipped)
    continue()
  endif()
  operation_name(${engine} op)

  string(REPLACE "," ";" parameter_list "${parameters}")
  set(declared "")
  set(arguments "")
  set(first TRUE)
  set(bound FALSE)
  foreach(parameter IN LISTS parameter_list)
    string(STRIP "${parameter}" parameter)
    if(NOT parameter MATCHES "([A-Za-z_][A-Za-z0-9_]*)(\\[\\])?$")
      message(FATAL_ERROR "no parameter name in ${engine}: ${parameter}")
    endif()
    set(name "${CMAKE_MATCH_1}")
    if(first AND parameter MATCHES "^ViSession [A-Za-z_]+$")
      set(bound TRUE)
      list(APPEND arguments "session_")
    else()
      list(APPEND declared "${parameter}")
      list(APPEND arguments "${name}")
    endif()
    set(first FALSE)
  endforeach()

  set(pass FALSE)
  if(NOT result STREQUAL "ViStatus" OR engine IN_LIST pass_names OR NOT engine MATCHES "^Ivi_")
    set(pass TRUE)
  endif()
  math(EXPR count "${count} + 1")
  if(NOT bound)
    math(EXPR sessionless "${sessionless} + 1")
  endif()
  if(pass)
    math(EXPR passing "${passing} + 1")
    set(op_result "${result}")
  else()
    math(EXPR checking "${checking} + 1")
    list(APPEND declared "ViInt32 noThrow")
    set(op_result "ViStatus")
  endif()
  list(JOIN declared ", " declared_text)
  list(JOIN arguments ", " argument_text)

  set(mark "")
  if(NOT bound)
    string(APPEND mark " [N]")
  endif()
  if(pass)
    string(APPEND mark " [P]")
  endif()
  if(op IN_LIST size_ops)
    string(APPEND mark " [S]")
  endif()
  string(APPEND interface_ops "    // ${engine}${mark}\n    virtual ${op_result} ${op}(${declared_text}) = 0;\n")
  string(APPEND class_ops "    ${op_result} ${op}(${declared_text}) override;\n")
  if(pass)
    string(APPEND definitions
      "${op_result} IviWrapper::${op}(${declared_text}) {\n    return ${engine}(${argument_text});\n}\n\n")
  elseif(op IN_LIST size_ops)
    string(APPEND definitions
      "ViStatus IviWrapper::${op}(${declared_text}) {\n    return checkSize(${engine}(${argument_text}), noThrow, __LINE__);\n}\n\n")
  else()
    string(APPEND definitions
      "ViStatus IviWrapper::${op}(${declared_text}) {\n    return check(${engine}(${argument_text}), noThrow, __LINE__);\n}\n\n")
  endif()
endforeach()

set(banner "// Generated from the IVI engine's function table by GenerateIviWrapper.cmake; do not edit.\n")

file(WRITE ${OUTPUT_DIR}/IviWrapperInterface.h.tmp "${banner}\
// The auxiliary library's only access to the IVI engine: one operation per
// engine function. Checking operations take noThrow last: 0 raises a negative
// status as vuerr::Exception and records a warning in the session's error
// information; non-zero returns the engine's result untouched.
#pragma once

#include \"ivi.h\"

namespace miivi {

inline constexpr int kIviWrapperOperationCount = ${count};
inline constexpr int kIviWrapperCheckingOperationCount = ${checking};
inline constexpr int kIviWrapperPassThroughOperationCount = ${passing};
inline constexpr int kIviWrapperSessionlessOperationCount = ${sessionless};

class IviWrapperInterface {
  public:
    virtual ~IviWrapperInterface() = default;
    // The IVI session the operations run on.
    virtual ViSession getSession() const = 0;

${interface_ops}};

}  // namespace miivi
")

file(WRITE ${OUTPUT_DIR}/IviWrapper.h.tmp "${banner}\
// The IVI engine wrapper bound to one session, which it does not own.
#pragma once

#include \"miivi/iviwrapper/IviWrapperInterface.h\"

namespace miivi {

class IviWrapper : public IviWrapperInterface {
  public:
    explicit IviWrapper(ViSession session) noexcept : session_(session) {}
    ViSession getSession() const override { return session_; }

${class_ops}
  private:
    // The checking rule of an operation raising from `line`.
    ViStatus check(ViStatus status, ViInt32 noThrow, int line) const;
    // The same for an operation whose positive result is a buffer size.
    ViStatus checkSize(ViStatus status, ViInt32 noThrow, int line) const;

    ViSession session_;
};

}  // namespace miivi
")

file(WRITE ${OUTPUT_DIR}/IviWrapper.cpp.tmp "${banner}\
#include \"miivi/iviwrapper/IviWrapper.h\"

#include \"miivi/iviwrapper/IviWrapperError.h\"

namespace miivi {

ViStatus IviWrapper::check(ViStatus status, ViInt32 noThrow, int line) const {
    if (noThrow != 0 || status == 0) return status;
    if (status < 0) raiseEngineStatus(status, static_cast<uint32_t>(line));
    recordEngineWarning(session_, status);
    return status;
}

ViStatus IviWrapper::checkSize(ViStatus status, ViInt32 noThrow, int line) const {
    if (noThrow == 0 && status < 0) raiseEngineStatus(status, static_cast<uint32_t>(line));
    return status;
}

${definitions}}  // namespace miivi
")

foreach(name IviWrapperInterface.h IviWrapper.h IviWrapper.cpp)
  file(COPY_FILE ${OUTPUT_DIR}/${name}.tmp ${OUTPUT_DIR}/${name} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT_DIR}/${name}.tmp)
endforeach()
