# Files of this test program that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  entrypoints/WaveformObjectBuffersTest.cpp
  measurements/IirFiltersTest.cpp
  vuDavuvCommon/ConfigurationOperationsTest.cpp
  vuDavuvCommon/InherentQueriesTest.cpp
  vuDavuvSDI/SDITest.cpp
  vuslid/IndexListTest.cpp
  vuslid/ParserStringUtilsTest.cpp
)
