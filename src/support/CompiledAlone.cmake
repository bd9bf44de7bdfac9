# Files of this library that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  status/jsonzWrite.cpp
  vuxlator/json1/Formatting.cpp
)
