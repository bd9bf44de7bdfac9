// The planned real FFT's kernels for any x86-64 processor.
#define VU_FFT_ISA baseline
#include "FftKernels.h"
