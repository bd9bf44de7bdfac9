# Helpers shared by every target of the tree.

set(VU_WARNINGS -Wall -Wextra)

# Link feature $<LINK_LIBRARY:vu_keep_linked,lib>: lib stays a dependency of the
# linked binary even when no symbol of it is referenced (it is used at run time,
# e.g. found among the loaded libraries by another library).
set(CMAKE_LINK_LIBRARY_USING_vu_keep_linked
  "LINKER:--push-state,--no-as-needed" "<LINK_ITEM>" "LINKER:--pop-state")
set(CMAKE_LINK_LIBRARY_USING_vu_keep_linked_SUPPORTED TRUE)

# The numeric kernels (the sources given, of TARGET) compile at -O3 in every
# optimised build type, so that their speed does not depend on the type
# chosen: RelWithDebInfo's -O2 leaves the transforms up to a third slower, and
# MinSizeRel gives -Os. The Debug builds (the sanitized test build among them)
# keep their -O0. Their jumps are kept off 32-byte boundaries: on processors
# whose microcode stops caching such jumps, a hot loop otherwise runs up to a
# sixth slower or not depending on where the link places it, so that a change
# anywhere else in the library moved its speed.
function(vu_optimise_kernels target)
  set(optimised $<NOT:$<CONFIG:Debug>>)
  set_property(SOURCE ${ARGN} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_OPTIONS
    $<${optimised}:-O3>
    $<$<AND:${optimised},$<CXX_COMPILER_ID:GNU>>:-Wa$<COMMA>-mbranches-within-32B-boundaries>
    $<$<AND:${optimised},$<CXX_COMPILER_ID:Clang>>:-mbranches-within-32B-boundaries>)
endfunction()

# Compile options of our own code (third-party headers stay system includes).
function(vu_target_defaults target)
  target_compile_options(${target} PRIVATE ${VU_WARNINGS})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>)
endfunction()

# Collects the sources under DIR. Files ending in _capi.cpp form the exported C
# layer of a shared library; everything else is library code.
function(vu_collect_sources dir out_core out_capi)
  file(GLOB_RECURSE all CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  set(core ${all})
  set(capi ${all})
  list(FILTER core EXCLUDE REGEX "_capi\\.cpp$")
  list(FILTER capi INCLUDE REGEX "_capi\\.cpp$")
  set(${out_core} ${core} PARENT_SCOPE)
  set(${out_capi} ${capi} PARENT_SCOPE)
endfunction()

# CTest entries running the Google Test program TARGET whole, split into SHARDS
# parts (Google Test's own sharding: part i runs every SHARDS-th test from the
# i-th). A sanitized test program takes seconds to start, so a process per test
# case would cost more than the tests; a failing test is named in the entry's
# output ("[  FAILED  ] Suite.Case"), which ctest --output-on-failure shows.
# Entries are named TARGET, or TARGET/i-of-SHARDS when split. Death tests still
# get their own process from Google Test (a death-test child is never sharded).
function(vu_add_gtest_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SHARDS" "ENVIRONMENT")
  if(NOT arg_SHARDS)
    set(arg_SHARDS 1)
  endif()
  if(arg_SHARDS EQUAL 1)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES ENVIRONMENT "${arg_ENVIRONMENT}")
    return()
  endif()
  math(EXPR last "${arg_SHARDS} - 1")
  foreach(index RANGE ${last})
    math(EXPR number "${index} + 1")
    set(test_name ${target}/${number}-of-${arg_SHARDS})
    add_test(NAME ${test_name} COMMAND ${target})
    set(environment ${arg_ENVIRONMENT} GTEST_TOTAL_SHARDS=${arg_SHARDS} GTEST_SHARD_INDEX=${index})
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT "${environment}")
  endforeach()
endfunction()

# Test programs compile 32 of their own files (the .cpp files under DIR) to
# an object (a unity build) when VU_UNITY_TESTS is on: test files share most
# of their headers and template instantiations, whose code (emitted again in
# every object, two fifths of a test object's code in batches of eight) is
# most of a test object's compile time. Batches of 32 take about a quarter
# less compile time in all than batches of eight. (For quick rebuilds of one
# test file, configure with VU_UNITY_TESTS off.) A test file whose file-local
# names would clash with another file's keeps them in a namespace named after
# the file, so that every file joins a batch; DIR/CompiledAlone.cmake, where
# present, names files that compile on their own, as a list VU_COMPILED_ALONE
# of paths relative to DIR. Other sources of the program (the libraries' code
# some programs take) are never batched.
option(VU_UNITY_TESTS "Compile the test programs' files in batches" ON)
function(vu_compile_in_batches target dir)
  if(VU_UNITY_TESTS)
    vu_batch_sources(${target} ${dir})
  endif()
endfunction()

# The libraries' own files (the .cpp files under DIR of their static archive
# TARGET) compile 16 to an object when VU_UNITY_LIBRARIES is on, with
# DIR/CompiledAlone.cmake naming the files that compile on their own. Files
# with options of their own (the numeric kernels) always compile alone.
option(VU_UNITY_LIBRARIES "Compile the libraries' files in batches" ON)
# A library's batches hold files of one part of it each (a folder directly
# under DIR with its subfolders, in path order): the part's files share most
# of their headers and template code, and a file listed to compile alone
# changes no other part's batches. (Batches of one leaf folder each left most
# objects with one or two files: the headers and the template code were
# compiled again for nearly every file.) Many files name their source in a
# file-local constant kSource: those go to different batches of their part.
function(vu_compile_library_in_batches target dir)
  if(VU_UNITY_LIBRARIES)
    vu_batch_sources(${target} ${dir} BY_PART SPREAD "constexpr const char\\* kSource =")
  endif()
endfunction()

function(vu_batch_sources target dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "BY_PART" "SPREAD" "")
  set(VU_COMPILED_ALONE "")
  if(EXISTS ${dir}/CompiledAlone.cmake)
    include(${dir}/CompiledAlone.cmake)
    list(TRANSFORM VU_COMPILED_ALONE PREPEND ${dir}/)
  endif()
  get_target_property(sources ${target} SOURCES)
  set(size 32)
  if(arg_BY_PART)
    set(size 16)
  endif()
  set(index 0)
  foreach(source IN LISTS sources)
    string(FIND "${source}" "${dir}/" at)
    if(NOT at EQUAL 0 OR NOT source MATCHES "\\.cpp$" OR source IN_LIST VU_COMPILED_ALONE)
      continue()
    endif()
    set(group ${target})
    if(arg_BY_PART)
      # counted in each part on its own (the files directly under DIR form one)
      file(RELATIVE_PATH relative ${dir} ${source})
      string(REGEX MATCH "^[^/]*/" part "${relative}")
      string(MAKE_C_IDENTIFIER "${target}_${part}" group)
      if(NOT DEFINED count_${group})
        set(count_${group} 0)
        set(spread_${group} 0)
      endif()
      set(spread "")
      if(arg_SPREAD)
        file(STRINGS ${source} spread REGEX "${arg_SPREAD}" LIMIT_COUNT 1)
      endif()
      if(spread)
        # the n-th such file of the part goes to its n-th batch
        set(batch ${spread_${group}})
        math(EXPR spread_${group} "${batch} + 1")
        set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group}_${batch})
        continue()
      endif()
      set(index ${count_${group}})
      math(EXPR count_${group} "${index} + 1")
    endif()
    math(EXPR batch "${index} / ${size}")
    set_source_files_properties(${source} PROPERTIES UNITY_GROUP ${group}_${batch})
    math(EXPR index "${index} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A file included into a batch counts as a header to GCC, which then warns
  # about its test fixtures in an anonymous namespace (fine in a file of its own).
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANG_AND_ID:CXX,GNU>:-Wno-subobject-linkage>)
endfunction()

# Google Test executable from every .cpp under DIR (see vu_add_gtest_program
# for its CTest entries; SHARDS n splits them in n).
# vu_add_test_suite(NAME DIR [SHARDS n] libs...)
function(vu_add_test_suite name dir)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "SHARDS" "")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  vu_target_defaults(${name})
  # The optimised build's test programs compile at -O1 (their own files, and
  # the entry points some of them take in): the libraries they link keep the
  # build's optimisation, and -O3 takes about twice as long over test code.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Release>:-O1>)
  vu_compile_in_batches(${name} ${dir})
  target_link_libraries(${name} PRIVATE ${arg_UNPARSED_ARGUMENTS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${name} PRIVATE VU_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  vu_add_gtest_program(${name} SHARDS ${arg_SHARDS}
    ENVIRONMENT "VU_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Makes the shared library TARGET export only the C functions whose names match
# the glob patterns given (and, with CXX, the C++ symbols matching those
# patterns, for a library whose classes are its interface); LACKING names one
# function left out, for a copy of the library without that entry. A platform
# library exports its C interface and nothing else, and so does its stand-in:
# the standard library's template instances have default visibility whatever
# the visibility preset, and a library exporting them lets another library
# loaded later bind to its copies, which then keeps it loaded after its last
# dlclose.
function(vu_export_only target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "LACKING" "CXX")
  if(NOT arg_UNPARSED_ARGUMENTS AND NOT arg_CXX)
    message(FATAL_ERROR "vu_export_only(${target}): no exports named")
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports.map)
  set(text "{\n  global:\n")
  foreach(pattern IN LISTS arg_UNPARSED_ARGUMENTS)
    string(APPEND text "    ${pattern};\n")
  endforeach()
  if(arg_CXX)
    string(APPEND text "    extern \"C++\" {\n")
    foreach(pattern IN LISTS arg_CXX)
      string(APPEND text "      ${pattern};\n")
    endforeach()
    string(APPEND text "    };\n")
  endif()
  string(APPEND text "  local:\n    *;\n")
  if(arg_LACKING)
    # (a name outranks the patterns)
    string(APPEND text "    ${arg_LACKING};\n")
  endif()
  string(APPEND text "};\n")
  # Written only when it changes, so that a new configure does not relink.
  file(CONFIGURE OUTPUT ${script} CONTENT "${text}")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
endfunction()

# Stand-in NAME for a platform library that the code loads by name at run time,
# libNAME.so.SOVERSION, built from SOURCES into platform/NAME/ of the build tree.
# It exports the C functions matching the patterns of EXPORTS (its interface,
# see vu_export_only). It is not built when the cache variable
# VU_PLATFORM_<NAME>_LIBRARY names the real library. The test suites named in
# TESTS load it from the build tree, so they are built after it.
function(vu_add_platform_stand_in name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOVERSION" "SOURCES;TESTS;EXPORTS")
  string(TOUPPER ${name} upper)
  set(VU_PLATFORM_${upper}_LIBRARY "" CACHE FILEPATH
    "Path of the platform's lib${name}.so.${arg_SOVERSION}; when set, the stand-in is not built")
  if(VU_PLATFORM_${upper}_LIBRARY)
    return()
  endif()
  add_library(${name} SHARED ${arg_SOURCES})
  target_compile_options(${name} PRIVATE ${VU_WARNINGS})
  set_target_properties(${name} PROPERTIES
    OUTPUT_NAME ${name}
    SOVERSION ${arg_SOVERSION}
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/platform/${name})
  vu_export_only(${name} ${arg_EXPORTS})
  # The test suites are defined later: add the dependencies once the whole tree
  # is read (the deferred call's arguments are expanded here).
  cmake_language(EVAL CODE "
    cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]]
      CALL vu_build_before_suites [[${name}]] ${arg_TESTS})")
endfunction()

# Makes each of the test suites named after TARGET that exists depend on it.
function(vu_build_before_suites target)
  foreach(suite IN LISTS ARGN)
    if(TARGET ${suite})
      add_dependencies(${suite} ${target})
    endif()
  endforeach()
endfunction()

# A stand-in that the libraries link directly (rather than load by name): its
# public headers live in INCLUDE, its exports match EXPORTS. With
# VU_PLATFORM_<NAME>_LIBRARY set, the
# target `name` names the platform's library with the same headers instead.
function(vu_add_linked_platform_stand_in name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SOVERSION;INCLUDE" "SOURCES;EXPORTS")
  vu_add_platform_stand_in(${name} SOVERSION ${arg_SOVERSION} SOURCES ${arg_SOURCES}
    EXPORTS ${arg_EXPORTS})
  if(TARGET ${name})
    target_include_directories(${name} PUBLIC ${arg_INCLUDE})
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET default)
  else()
    string(TOUPPER ${name} upper)
    add_library(${name} SHARED IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
      IMPORTED_LOCATION ${VU_PLATFORM_${upper}_LIBRARY}
      INTERFACE_INCLUDE_DIRECTORIES ${arg_INCLUDE})
  endif()
endfunction()

# The shared libraries built in DIR and its subfolders (targets, not imported).
function(vu_shared_libraries dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  set(found "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  foreach(subdir IN LISTS subdirs)
    vu_shared_libraries(${subdir} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()
