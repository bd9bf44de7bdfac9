# The error description check fails when a code lands without its text: on a
# copy of the tree's code tables, platform stand-ins, public headers and
# description files, each change below must make the check fail and name the
# code (or the file) it concerns.
# -DPYTHON -DSOURCE -DWORK
function(expect_failure name expected)
  execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-error-descriptions --root ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${out}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the check does not catch ${name}: rc ${rc}\n${out}${err}")
  endif()
endfunction()

# The copy as the tree has it: made once (and checked to pass), then each
# file a change touched is copied back.
set_property(GLOBAL PROPERTY changed_files "")
function(fresh_copy)
  get_property(changed GLOBAL PROPERTY changed_files)
  if(NOT EXISTS ${WORK}/src)
    file(REMOVE_RECURSE ${WORK})
    file(COPY ${SOURCE}/src ${SOURCE}/share ${SOURCE}/platform ${SOURCE}/include DESTINATION ${WORK})
    execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-error-descriptions --root ${WORK}
      OUTPUT_VARIABLE out RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "the copy of the tree fails the check already: ${out}")
    endif()
  endif()
  foreach(relative IN LISTS changed)
    configure_file(${SOURCE}/${relative} ${WORK}/${relative} COPYONLY)
  endforeach()
  set_property(GLOBAL PROPERTY changed_files "")
endfunction()

# Replaces text in a file of the copy; the text must be there.
function(edit relative from to)
  file(READ ${WORK}/${relative} text)
  string(FIND "${text}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${relative} no longer holds \"${from}\": adjust this check")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  file(WRITE ${WORK}/${relative} "${text}")
  set_property(GLOBAL APPEND PROPERTY changed_files ${relative})
endfunction()

# Appends a line to a file of the copy.
function(append relative line)
  file(APPEND ${WORK}/${relative} "${line}\n")
  set_property(GLOBAL APPEND PROPERTY changed_files ${relative})
endfunction()

# Adds a constant to the driver's code table.
function(add_driver_code definition)
  edit(src/vuscope3710/vuDavuvCommon/DriverStatusCodes.h "}  // namespace vuscopecommon"
    "${definition}\n}  // namespace vuscopecommon")
endfunction()

set(descriptions share/mierrors/vuDavuv/English/vuDavuv.err)

fresh_copy()
add_driver_code("inline constexpr ViStatus kUndescribed = static_cast<ViStatus>(0xBFFA7FFD);")
expect_failure("a code without a description" "0xBFFA7FFD")

fresh_copy()
append(src/vuscope3710/vuDavuvCommon/SimulateCheck.cpp
  "static const int kStray = static_cast<int>(0xBFFA0010u);")
expect_failure("a status literal outside the tables" "SimulateCheck.cpp")

fresh_copy()
edit(${descriptions} "<vuerror code=\"0xBFFA402B\">" "<vuerror code=\"0xBFFA7FFC\">")
expect_failure("a description removed" "0xBFFA402B")

# The four forms the check once missed: a base plus an offset, a decimal
# literal, a literal outside the IVI and driver ranges, a code in a Lua script.
fresh_copy()
add_driver_code("inline constexpr ViStatus kOffsetCode = kInvalidValue + 0x7FEA;")
expect_failure("a code written as a base plus an offset" "0xBFFA7FFA")

fresh_copy()
add_driver_code("inline constexpr ViStatus kDecimalCode = -1074102277;")
expect_failure("a decimal status literal" "0xBFFA7FFB")

fresh_copy()
add_driver_code("inline constexpr ViStatus kForeignCode = static_cast<ViStatus>(0xBFFB0001);")
expect_failure("a literal outside the IVI and driver ranges" "0xBFFB0001")

fresh_copy()
append(src/support/scripts/mxlator.lua "local function stray() return -52250 end")
expect_failure("a code in a Lua script" "-52250")

# The platform libraries' codes: one text removed of each family (the IVI
# engine's, a parameter position, the FPGA interface's, the system
# configuration's), a family whose bound is gone, a range a header documents.
foreach(code 0xBFFA004B 0xBFFC0003 -61004 0x80040371)
  fresh_copy()
  edit(${descriptions} "<vuerror code=\"${code}\">" "<vuerror code=\"0x3FFA7FFF\">")
  expect_failure("the platform code ${code}'s text removed" "${code}")
endforeach()

fresh_copy()
edit(platform/ivi/src/ErrorMessages.cpp "status < IVI_ERROR_PARAMETER1 + 8" "status < IVI_ERROR_PARAMETER1")
expect_failure("a family of codes without a bound" "IVI_ERROR_PARAMETER1 + an offset without a bound")

fresh_copy()
edit(include/vu3710API.h "-61001 to -61008" "-61001 to -61009")
expect_failure("a passed-on code a header documents" "-61009")
file(REMOVE_RECURSE ${WORK})
