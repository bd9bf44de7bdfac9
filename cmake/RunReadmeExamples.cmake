# Runs the README's example command lines as the README writes them, against
# this build, and compares every output the README shows with what its command
# prints.
#
# The README's indented lines form chunks (runs of indented lines, ended by a
# blank or an unindented line). A chunk whose first line starts a command (a
# program path, cmake, ninja, taskset, or a variable assignment) holds
# commands, one a line (a line ending in "\" goes on on the next); any other
# chunk is output, and belongs to the nearest command chunk above it, whatever
# text stands between them.
#
# Each command line that runs a program of build/run runs with build/run
# standing for this build folder, in a scratch folder, with no library path but
# the one the line sets itself; the steps that build (the set-up script, cmake,
# ninja) are left out: the test's build made the programs. It must succeed. An
# output chunk must be exactly what the last command of its command chunk
# prints, line for line. An output chunk whose command the test does not run
# (or that has no command above it) is a fault: every output shown is compared.
# -DREADME -DBUILD_DIR -DWORK
cmake_minimum_required(VERSION 3.16)
file(STRINGS ${README} lines)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
unset(ENV{LD_LIBRARY_PATH})

# The chunks: chunk_<n>_first (README line number) and chunk_<n>_lines.
set(chunks 0)
set(in_chunk FALSE)
set(number 0)
foreach(line IN LISTS lines)
  math(EXPR number "${number} + 1")
  if(line MATCHES "^    ")
    string(SUBSTRING "${line}" 4 -1 text)
    if(NOT in_chunk)
      math(EXPR chunks "${chunks} + 1")
      set(chunk_${chunks}_first ${number})
      set(chunk_${chunks}_lines "")
      set(in_chunk TRUE)
    endif()
    # Keep the line as one list element whatever it holds.
    string(REPLACE ";" "\\;" text "${text}")
    list(APPEND chunk_${chunks}_lines "${text}")
  else()
    set(in_chunk FALSE)
  endif()
endforeach()

set(command_start "^(\\./|cmake |ninja |taskset |build/|[A-Za-z_][A-Za-z0-9_]*=)")

# Runs the steps of a command line that do not build; sets ran (TRUE when it
# ran a program of build/run) and output (its standard output).
function(run_command command first)
  set(ran FALSE PARENT_SCOPE)
  set(output "" PARENT_SCOPE)
  if(NOT command MATCHES "build/run/(examples|platform)/")
    return()
  endif()
  string(REPLACE " && " ";" steps "${command}")
  set(kept "")
  foreach(step IN LISTS steps)
    if(NOT step MATCHES "^(\\./scripts/deps|cmake |ninja )")
      list(APPEND kept "${step}")
    endif()
  endforeach()
  list(JOIN kept " && " run)
  string(REPLACE "build/run/" "${BUILD_DIR}/" run "${run}")
  execute_process(COMMAND sh -c "${run}" WORKING_DIRECTORY ${WORK}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the README's example (line ${first}) fails as written:\n  ${command}\n"
      "ran: ${run}\nstatus ${rc}\n${out}${err}")
  endif()
  message(STATUS "ran: ${run}")
  set(ran TRUE PARENT_SCOPE)
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(ran_count 0)
set(compared 0)
set(last_command "")
set(last_ran FALSE)
set(last_output "")
set(last_first 0)
if(chunks EQUAL 0)
  message(FATAL_ERROR "no indented lines in ${README}")
endif()
foreach(n RANGE 1 ${chunks})
  set(first ${chunk_${n}_first})
  list(GET chunk_${n}_lines 0 head)
  if(head MATCHES "${command_start}")
    # A command chunk: its lines, joined where a line ends in "\".
    set(command "")
    set(last_command "")
    set(last_ran FALSE)
    set(last_first ${first})
    foreach(text IN LISTS chunk_${n}_lines)
      if(text MATCHES "^(.*)\\\\$")
        string(APPEND command "${CMAKE_MATCH_1}")
        continue()
      endif()
      string(APPEND command "${text}")
      string(STRIP "${command}" command)
      run_command("${command}" ${first})
      set(last_command "${command}")
      set(last_ran ${ran})
      set(last_output "${output}")
      if(ran)
        math(EXPR ran_count "${ran_count} + 1")
      endif()
      set(command "")
    endforeach()
    continue()
  endif()
  # An output chunk: exactly what its command printed.
  if(last_command STREQUAL "")
    message(FATAL_ERROR "the README shows output at line ${first} below no command")
  endif()
  if(NOT last_ran)
    message(FATAL_ERROR "the README shows output at line ${first} of a command this test does not run "
      "(line ${last_first}):\n  ${last_command}")
  endif()
  list(JOIN chunk_${n}_lines "\n" shown)
  string(REGEX REPLACE "\n+$" "" printed "${last_output}")
  if(NOT printed STREQUAL shown)
    message(FATAL_ERROR "the README's example (line ${last_first}) does not print what the README "
      "shows at line ${first}:\n  ${last_command}\nshown:\n${shown}\nprinted:\n${last_output}")
  endif()
  math(EXPR compared "${compared} + 1")
endforeach()
if(ran_count EQUAL 0)
  message(FATAL_ERROR "no example command found in ${README}")
endif()
message(STATUS "ran ${ran_count} command(s), compared ${compared} output(s)")
file(REMOVE_RECURSE ${WORK})
