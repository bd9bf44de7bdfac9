# Installs the build into a temporary prefix and builds the example against
# the installed files only (found through pkg-config), so a header or file
# missing from the install shows. -DBUILD_DIR -DPREFIX -DSOURCE -DCC [-DEXTRA_FLAGS]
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
