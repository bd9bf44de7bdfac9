# Installs the build into a temporary prefix and builds the example against
# the installed files only (found through pkg-config), so a header or file
# missing from the install shows, and runs it: a simulated acquisition, whose
# platform libraries (the stand-ins) the installed device library finds in its
# own folder. Then runs a program built the same way that asks the library's
# translator for an error description, which it finds only in the installed
# error description files. Nothing of the build tree is on a search path, but
# for the driver's example: built the same way against the installed driver
# (pkg-config vuscope3710) and the IVI engine's headers, it runs a simulated
# acquisition through the driver, whose platform libraries (IVI engine,
# system configuration) are never installed: their folders (the stand-ins',
# where the platform is not on the machine) stand in for the machine's library
# folders.
# Then the configuration example (CONFIGURATION_SOURCE), whose auxiliary
# library reads the driver's getters. Last, the failures a user meets through
# the installed driver (ERRORS_SOURCE, built the same way): each error text
# must be a real description with its details, found in the installed files,
# the device library's details included.
# The programs run on an installed tree without the development links of the
# libraries (lib<name>.so, which only building against them needs): they are
# removed once the programs are built, as a runtime-only installation has none.
# -DBUILD_DIR -DPREFIX -DSOURCE -DDESCRIBE_SOURCE -DDRIVER_SOURCE -DCONFIGURATION_SOURCE
# -DERRORS_SOURCE -DIVI_INCLUDE -DPLATFORM_LIBRARY_DIRS -DCC [-DEXTRA_FLAGS]
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "install failed")
endif()
file(GLOB_RECURSE pcdirs LIST_DIRECTORIES true ${PREFIX}/*/pkgconfig)
list(FILTER pcdirs INCLUDE REGEX "pkgconfig$")
set(ENV{PKG_CONFIG_PATH} "${pcdirs}")
# The compiler and linker flags the installed pkg-config file of package gives.
function(installed_flags package out)
  execute_process(COMMAND pkg-config --cflags --libs ${package}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "pkg-config does not know ${package}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${out} ${flags} PARENT_SCOPE)
endfunction()
installed_flags(vu3710api flags)
separate_arguments(extra UNIX_COMMAND "${EXTRA_FLAGS}")
foreach(lib vu3710api vuscope3710 vuscope3710_aux)
  file(GLOB found ${PREFIX}/*/lib${lib}.so.1 ${PREFIX}/*/*/lib${lib}.so.1)
  if(NOT found)
    message(FATAL_ERROR "lib${lib}.so.1 is not installed")
  endif()
endforeach()
file(GLOB installed ${PREFIX}/*/libvu3710api.so.1 ${PREFIX}/*/*/libvu3710api.so.1)
get_filename_component(libdir "${installed}" DIRECTORY)
# The stand-ins stay out of the library folder, where they would stand in for
# the platform in every program.
file(GLOB shadowing ${libdir}/libVuFpga.so* ${libdir}/libvu3710u.so* ${libdir}/libVuTarnSrv.so*)
if(shadowing)
  message(FATAL_ERROR "platform stand-ins installed in the library folder: ${shadowing}")
endif()
# The device library looks for the platform's libraries in the platform's
# folders first and in its stand-ins' folder last.
file(READ_ELF ${installed} RUNPATH runpath)
string(REPLACE ":" ";" runpath "${runpath}")
list(POP_BACK runpath last)
if(NOT last STREQUAL "$ORIGIN/vu3710api/platform" OR NOT runpath)
  message(FATAL_ERROR "the device library's RUNPATH does not end in its stand-ins' folder "
    "after the platform's folders: ${runpath};${last}")
endif()
# The programs find the installed libraries through their RUNPATH, as a
# program of a user installing into a folder of their own does.
set(ENV{LD_LIBRARY_PATH} "")
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror ${extra} ${SOURCE} ${flags}
  -Wl,-rpath,${libdir} -o ${PREFIX}/acquire RESULT_VARIABLE rc ERROR_VARIABLE failure)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the example does not build against the installed files: ${failure}")
endif()
execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror ${extra} ${DESCRIBE_SOURCE} ${flags}
  -Wl,-rpath,${libdir} -o ${PREFIX}/describe_error RESULT_VARIABLE rc ERROR_VARIABLE failure)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR
    "the description check does not build against the installed files: ${failure}")
endif()
# The driver's example through the installed driver library, which finds the
# device and auxiliary libraries beside it.
file(GLOB driver ${libdir}/libvuscope3710.so.1)
file(READ_ELF ${driver} RUNPATH driver_runpath)
string(REPLACE ":" ";" driver_runpath "${driver_runpath}")
list(FIND driver_runpath "$ORIGIN" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the driver library's RUNPATH lacks $ORIGIN: ${driver_runpath}")
endif()
installed_flags(vuscope3710 driver_flags)
set(platform_links "")
foreach(dir IN LISTS PLATFORM_LIBRARY_DIRS)
  list(APPEND platform_links -Wl,-rpath-link,${dir})
endforeach()
# Builds source into PREFIX/program against the installed driver and the IVI
# engine's headers; what names it in the failure.
function(build_against_driver source program what)
  execute_process(COMMAND ${CC} -std=c11 -Wall -Wextra -Werror ${extra} ${source} ${driver_flags}
    -I${IVI_INCLUDE} ${platform_links} -Wl,-rpath,${libdir} -o ${PREFIX}/${program}
    RESULT_VARIABLE rc ERROR_VARIABLE failure)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} does not build against the installed files: ${failure}")
  endif()
endfunction()
build_against_driver(${DRIVER_SOURCE} scope_acquire "the driver's example")
build_against_driver(${CONFIGURATION_SOURCE} scope_configuration "the configuration example")
build_against_driver(${ERRORS_SOURCE} driver_errors "the error cases")

# Built: the development links go.
foreach(lib vu3710api vuscope3710 vuscope3710_aux)
  file(REMOVE ${libdir}/lib${lib}.so)
  if(EXISTS ${libdir}/lib${lib}.so)
    message(FATAL_ERROR "the development link lib${lib}.so stays in ${libdir}")
  endif()
endforeach()

# Runs an example program, which writes the file named output.
function(acquire_with program output)
  execute_process(COMMAND ${PREFIX}/${program} ${PREFIX}/${output}
    OUTPUT_VARIABLE acquired ERROR_VARIABLE failure RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT EXISTS ${PREFIX}/${output})
    message(FATAL_ERROR "${program} built against the installed files fails: "
      "${rc} ${acquired} ${failure}")
  endif()
endfunction()
acquire_with(acquire waveforms.csv)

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
foreach(case "BFFA7FFE|Found in ${PREFIX}" "BFFA000D|The attribute cannot be set: it is read-only or hidden")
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

# The platform libraries the driver links (IVI engine, system configuration)
# are never installed: their folders stand in for the machine's library
# folders. The auxiliary library takes the driver already loaded in the
# process, so the installed folder needs no naming, under a sanitizer too.
string(REPLACE ";" ":" search "${PLATFORM_LIBRARY_DIRS}")
set(ENV{LD_LIBRARY_PATH} "${search}")
acquire_with(scope_acquire driver_waveforms.csv)
acquire_with(scope_configuration configuration.json)

execute_process(COMMAND ${PREFIX}/driver_errors
  OUTPUT_VARIABLE described ERROR_VARIABLE failure RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the installed driver's error texts lack their descriptions or details: "
    "${rc}\n${described}${failure}")
endif()
