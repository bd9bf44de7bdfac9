# Helpers shared by every target of the tree.

set(VU_WARNINGS -Wall -Wextra)

# Compile options of our own code (third-party headers stay system includes).
function(vu_target_defaults target)
  target_compile_options(${target} PRIVATE ${VU_WARNINGS})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/include)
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

# Google Test executable from every .cpp under DIR, one CTest test per test case.
function(vu_add_test_suite name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  vu_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/src)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "VU_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
