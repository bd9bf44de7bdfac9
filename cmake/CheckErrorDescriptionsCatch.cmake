# The error description check fails when a code lands without its text: on a
# copy of the tree's code tables and description files, a new code in the
# driver's table (and, separately, a status literal outside the tables) must
# make the check fail and name it.
# -DPYTHON -DSOURCE -DWORK
function(expect_failure name expected)
  execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-error-descriptions --root ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  string(FIND "${out}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "the check does not catch ${name}: rc ${rc}\n${out}${err}")
  endif()
endfunction()

function(fresh_copy)
  file(REMOVE_RECURSE ${WORK})
  file(COPY ${SOURCE}/src ${SOURCE}/share DESTINATION ${WORK})
  file(COPY ${SOURCE}/platform/ivi/include DESTINATION ${WORK}/platform/ivi)
  execute_process(COMMAND ${PYTHON} ${SOURCE}/scripts/check-error-descriptions --root ${WORK}
    OUTPUT_VARIABLE out RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the copy of the tree fails the check already: ${out}")
  endif()
endfunction()

set(table ${WORK}/src/vuscope3710/vuDavuvCommon/DriverStatusCodes.h)
fresh_copy()
file(READ ${table} text)
string(REPLACE "}  // namespace vuscopecommon"
  "inline constexpr ViStatus kUndescribed = static_cast<ViStatus>(0xBFFA7FFD);\n}  // namespace vuscopecommon"
  text "${text}")
file(WRITE ${table} "${text}")
expect_failure("a code without a description" "0xBFFA7FFD")

fresh_copy()
file(APPEND ${WORK}/src/vuscope3710/vuDavuvCommon/SimulateCheck.cpp
  "static const int kStray = static_cast<int>(0xBFFA0010u);\n")
expect_failure("a status literal outside the tables" "SimulateCheck.cpp")

fresh_copy()
file(READ ${WORK}/share/mierrors/vuDavuv/English/vuDavuv.err text)
string(REPLACE "<vuerror code=\"0xBFFA402B\">" "<vuerror code=\"0xBFFA7FFC\">" text "${text}")
file(WRITE ${WORK}/share/mierrors/vuDavuv/English/vuDavuv.err "${text}")
expect_failure("a description removed" "0xBFFA402B")
file(REMOVE_RECURSE ${WORK})
