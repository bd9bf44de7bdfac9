// The planned real FFT's kernels built for AVX-512 (see the library's
// CMakeLists.txt); chosen at run time when the processor has it.
#define VU_FFT_ISA avx512
#include "FftKernels.h"
