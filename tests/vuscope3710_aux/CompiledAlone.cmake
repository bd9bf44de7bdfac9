# Files of this test program that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  entry/ErrorDescriptionsTest.cpp
  impexp/ExportableAttributeInformationTest.cpp
  impexp/GetDesiredAttributeHelperTest.cpp
  impexp/ImporterExporterTest.cpp
  impexp/JSONDocumentParserTest.cpp
  impexp/JSONStringParserTest.cpp
  miivi/IviWrapperTest.cpp
)
