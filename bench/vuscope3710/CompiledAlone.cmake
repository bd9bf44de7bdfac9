# Benchmark files that compile on their own in the program's unity build
# (their file-local names clash with another file's or with a shared header's).
set(VU_COMPILED_ALONE
  FirExtremeRecordsBench.cpp
  FirTinySamplesBench.cpp
  GateBench.cpp
  KernelBench.cpp
  MeasLibBench.cpp
  MeasScalarBench.cpp
)
