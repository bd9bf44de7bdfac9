# Installs the build into a temporary prefix and builds the example against
# the installed files only (found through pkg-config), so a header or file
# missing from the install shows; then runs a program built the same way that
# asks the library's translator for an error description, which it finds only
# in the installed error description files.
# -DBUILD_DIR -DPREFIX -DSOURCE -DDESCRIBE_SOURCE -DCC [-DEXTRA_FLAGS] [-DRUN_LIBRARY_PATH]
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
file(GLOB_RECURSE pcdirs LIST_DIRECTORIES true ${PREFIX}/*/pkgconfig)
list(FILTER pcdirs INCLUDE REGEX "pkgconfig$")
set(ENV{PKG_CONFIG_PATH} "${pcdirs}")
execute_process(COMMAND pkg-config --cflags --libs vu3710api
  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "pkg-config does not know vu3710api")
endif()
separate_arguments(flags UNIX_COMMAND "${flags}")
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror ${extra} ${SOURCE} ${flags}
  -o ${PREFIX}/acquire RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example does not build against the installed files")
endif()
foreach(lib vu3710api vuscope3710 vuscope3710_aux)
  file(GLOB found ${PREFIX}/*/lib${lib}.so.1 ${PREFIX}/*/*/lib${lib}.so.1)
  if(NOT found)
    message(FATAL_ERROR "lib${lib}.so.1 is not installed")
  endif()
endforeach()

# The platform's stand-ins are not installed: the program finds them where
# they were built.
file(GLOB installed ${PREFIX}/*/libvu3710api.so.1 ${PREFIX}/*/*/libvu3710api.so.1)
get_filename_component(libdir "${installed}" DIRECTORY)
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror ${extra} ${DESCRIBE_SOURCE} ${flags}
  -o ${PREFIX}/describe_error RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the description check does not build against the installed files")
endif()
set(ENV{LD_LIBRARY_PATH} "${libdir}:${RUN_LIBRARY_PATH}")
# A description only this install has (another installation on the machine
# cannot answer for it), then one from the installed driver file.
file(GLOB driver_dir ${PREFIX}/*/*/mierrors/vuDavuv/English)
file(WRITE ${driver_dir}/install-check.err "<?xml version=\"1.0\" encoding=\"UTF-8\"?>
<vudocument>
<vuerror code=\"0xBFFA7FFE\">
Found in ${PREFIX}.
</vuerror>
</vudocument>
")
foreach(case "BFFA7FFE|Found in ${PREFIX}" "BFFA000D|The attribute is read-only")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 code)
  list(GET case 1 expected)
  execute_process(COMMAND ${PREFIX}/describe_error ${code}
    OUTPUT_VARIABLE described ERROR_VARIABLE failure RESULT_VARIABLE rc)
  string(FIND "${described}" "${expected}" at)
  if(NOT rc EQUAL 0 OR at EQUAL -1)
    message(FATAL_ERROR "an installed program does not find the error descriptions: "
      "${code}: ${rc} ${described} ${failure}")
  endif()
endforeach()
file(REMOVE ${driver_dir}/install-check.err)
