// The conversion kernels built for AVX-512 (see the library's CMakeLists.txt:
// no floating-point contraction). Only the kernels live here; everything else
// of the data path stays baseline code.
#define VU_CONVERSION_ISA avx512
#include "vusdo/fetch/SampleConversionKernels.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#endif

VU_DEFINE_CONVERSION_KERNELS(convertFramesAvx512)
