# Shared libraries that the synchronisation-layer tests load at run time:
# test-only IVI engines for the session-lock loader (one exporting both lock
# functions, one lacking Ivi_UnlockSession), and the paths of the
# synchronisation library stand-in and of its build that lacks one symbol.
set(test_ivi_source ${CMAKE_CURRENT_SOURCE_DIR}/vu3710api/vusdo/lockStep/testIviLock.c)
foreach(variant complete incomplete)
  add_library(test_ivi_lock_${variant} SHARED ${test_ivi_source})
  target_compile_options(test_ivi_lock_${variant} PRIVATE ${VU_WARNINGS})
  set_target_properties(test_ivi_lock_${variant} PROPERTIES OUTPUT_NAME ivi
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/ivi_lock/${variant})
  add_dependencies(vu3710api_tests test_ivi_lock_${variant})
endforeach()
target_compile_definitions(test_ivi_lock_incomplete PRIVATE TEST_IVI_WITHOUT_UNLOCK)
target_compile_definitions(vu3710api_tests PRIVATE
  VU_TEST_IVI_LOCK_LIBRARY="$<TARGET_FILE:test_ivi_lock_complete>"
  VU_TEST_IVI_LOCK_INCOMPLETE_LIBRARY="$<TARGET_FILE:test_ivi_lock_incomplete>")

# The IVI engine stand-in, whose session lock is a real one, for the tests of
# a close during a synchronisation run.
if(TARGET ivi AND NOT VU_PLATFORM_IVI_LIBRARY)
  target_compile_definitions(vu3710api_tests PRIVATE
    VU_TEST_IVI_STANDIN_LIBRARY="$<TARGET_LINKER_FILE:ivi>")
  add_dependencies(vu3710api_tests ivi)
endif()

if(TARGET vuquorin)
  target_compile_definitions(vu3710api_tests PRIVATE
    VU_TEST_QUORIN_LIBRARY="$<TARGET_LINKER_FILE:vuquorin>"
    VU_TEST_QUORIN_INCOMPLETE_LIBRARY="$<TARGET_FILE:vuquorin_incomplete>")
  target_include_directories(vu3710api_tests PRIVATE ${PROJECT_SOURCE_DIR}/platform/vuquorin/include)
endif()
