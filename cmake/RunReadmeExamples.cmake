# Runs the README's example command lines as the README writes them, against
# this build: each indented line that runs a program of build/run runs with
# build/run standing for this build folder, in a scratch folder, with no
# library path but the one the line sets itself. The steps that build (the
# set-up script, cmake, ninja) are left out: the test's build made the
# programs. A command must succeed, and when the README shows its output right
# below it, print every line shown.
# -DREADME -DBUILD_DIR -DWORK
cmake_policy(SET CMP0007 NEW)
file(STRINGS ${README} lines)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
unset(ENV{LD_LIBRARY_PATH})
list(LENGTH lines count)
math(EXPR last "${count} - 1")
set(ran 0)
foreach(i RANGE ${last})
  list(GET lines ${i} line)
  if(NOT line MATCHES "^    " OR NOT line MATCHES "build/run/(examples|platform)/")
    continue()
  endif()
  string(STRIP "${line}" command)
  # The steps that run, without those that build.
  string(REPLACE " && " ";" steps "${command}")
  set(kept "")
  foreach(step IN LISTS steps)
    if(NOT step MATCHES "^(\\./scripts/deps|cmake |ninja )")
      list(APPEND kept "${step}")
    endif()
  endforeach()
  list(JOIN kept " && " run)
  string(REPLACE "build/run/" "${BUILD_DIR}/" run "${run}")
  # The output the README shows below the command (after one blank line).
  set(expected "")
  math(EXPR next "${i} + 2")
  math(EXPR blank "${i} + 1")
  if(next LESS_EQUAL last)
    list(GET lines ${blank} blank_line)
    if(blank_line STREQUAL "")
      foreach(j RANGE ${next} ${last})
        list(GET lines ${j} shown)
        if(NOT shown MATCHES "^    ")
          break()
        endif()
        string(STRIP "${shown}" shown)
        list(APPEND expected "${shown}")
      endforeach()
    endif()
  endif()
  execute_process(COMMAND sh -c "${run}" WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the README's example fails as written:\n  ${command}\nran: ${run}\n"
      "status ${rc}\n${out}${err}")
  endif()
  foreach(shown IN LISTS expected)
    string(FIND "${out}" "${shown}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the README's example does not print what the README shows:\n"
        "  ${command}\nmissing: ${shown}\nprinted:\n${out}")
    endif()
  endforeach()
  message(STATUS "ran: ${run}")
  math(EXPR ran "${ran} + 1")
endforeach()
if(ran EQUAL 0)
  message(FATAL_ERROR "no example command found in ${README}")
endif()
file(REMOVE_RECURSE ${WORK})
