# The seconds the slow ctest entries take in the sanitized build (scripts/test),
# given to ctest as their COST. A clean tree has no timings of its own
# (Testing/Temporary/CTestCostData.txt), and ctest then starts its entries in
# the order they were added: the longest replay, added last, would run alone at
# the end while the other cores wait. With these figures ctest starts the
# longest entries first (as it does once it has timed a run), so that two cores
# stay busy to the end. Rough figures suffice: only their order matters. An
# entry not named here costs nothing and runs among the last.
set(VU_TEST_COSTS
  fuzz_replay.session_open_fuzz              158
  vuscope3710_e2e_tests/1-of-4               112
  vuscope3710_e2e_tests/4-of-4               102
  vuscope3710_tests/4-of-4                   100
  vuscope3710_fork_tests/4-of-10             90
  vuscope3710_tests/3-of-4                   75
  vuscope3710_e2e_tests/2-of-4               70
  vuscope3710_tests/1-of-4                   65
  vuscope3710_tests/2-of-4                   64
  vuscope3710_e2e_tests/3-of-4               52
  vuscope3710_exit_tests/1-of-4              52
  vuscope3710_fork_tests/10-of-10            50
  vuscope3710_device_tests/1-of-3            45
  vuscope3710_fork_tests/7-of-10             40
  vuscope3710_fork_tests/8-of-10             40
  vuscope3710_fork_tests/9-of-10             40
  error_descriptions.catches_missing         43
  vuscope3710_exit_tests/3-of-4              39
  fuzz_replay.device_query_fuzz              37
  vu3710api_tests/1-of-8                     34
  fuzz_replay.high_level_verify_fuzz         34
  fuzz_replay.sync_blocks_fuzz               31
  fuzz_replay.measlib_fuzz                   31
  fuzz_replay.high_level_commit_fuzz         29
  fuzz_replay.adc_paged_access_fuzz          28
  fuzz_replay.fir_fft_fuzz                   27
  fuzz_replay.clocking_fuzz                  26
  vuscope3710_device_tests/3-of-3            26
  vu3710api_tests/8-of-8                     24
  fuzz_replay.measlib_steps_fuzz             24
  vuscope3710_device_tests/2-of-3            23
  vu3710api_tests/5-of-8                     22
  vu3710api_tests/4-of-8                     20
  vuscope3710_aux_tests                      19
  vu3710api_tests/6-of-8                     19
  fuzz_replay.timebase_adjustment_fuzz       18
  vuscope3710_fork_tests/1-of-10             18
  vuscope3710_fork_tests/2-of-10             18
  vuscope3710_fork_tests/3-of-10             18
  vuscope3710_exit_tests/2-of-4              18
  vu3710api_tests/3-of-8                     17
  vu3710api_tests/2-of-8                     15
  fuzz_replay.front_end_chips_fuzz           14
  fuzz_replay.scope_blocks_fuzz              14
  fuzz_replay.discovery_table_fuzz           14
  vu3710api_tests/7-of-8                     14
  fuzz_replay.status_conversion_fuzz         11
  vuscope3710_exit_tests/4-of-4              9
  install.example                            8
  fuzz_replay.configuration_document_fuzz    6
  support_tests/2-of-2                       6
  vuscope3710_runtime_tests                  6
  vuscope3710_fork_tests/5-of-10             5
  vuscope3710_fork_tests/6-of-10             5
  vu3710api_exports_tests                    5
  vuscope3710_measurements_exit_tests        5
  fuzz_replay.import_buffer_fuzz             4
)

# Gives each entry of the current directory that the table names its cost (a
# test's properties are set in the directory that added it).
function(vu_apply_test_costs)
  set(costs ${VU_TEST_COSTS})
  list(LENGTH costs length)
  while(length GREATER 1)
    list(POP_FRONT costs name cost)
    if(TEST ${name})
      set_tests_properties(${name} PROPERTIES COST ${cost})
    endif()
    math(EXPR length "${length} - 2")
  endwhile()
endfunction()
