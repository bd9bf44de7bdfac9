# Files of the board model that compile on their own in its unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  ClockChipModel.cpp
  TdcModel.cpp
)
