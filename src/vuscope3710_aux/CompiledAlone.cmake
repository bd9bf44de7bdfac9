# Files of this library that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  impexp/file/ReplacementFile.cpp
  impexp/importexport/JSONSchemaGenerator.cpp
  impexp/parser/JSONDocumentParser.cpp
  impexp/parser/JSONStringParser.cpp
  miivi/erroraccessor/ReportException.cpp
)
