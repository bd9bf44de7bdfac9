# Files of this test program that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  AutoSetupTest.cpp
  ConfigurationExportsTest.cpp
  SimulatedTriggerTest.cpp
  TriggerValuesTest.cpp
)
