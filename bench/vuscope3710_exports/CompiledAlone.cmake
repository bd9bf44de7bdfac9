# Benchmark files that compile on their own in the program's unity build
# (their file-local names clash with another file's).
set(VU_COMPILED_ALONE
  GateBaselineBench.cpp
  MeasurementBoundBench.cpp
  MeasurementRequestBench.cpp
  PerRecordLoopBesideBaselinesBench.cpp
  SharedSessionBench.cpp
  SharedSessionBesideBaselinesBench.cpp
)
