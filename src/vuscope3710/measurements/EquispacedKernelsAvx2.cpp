// The barycentric evaluation built for AVX2 with fused multiply-adds (see the
// library's CMakeLists.txt); chosen at run time when the processor has both.
#define VU_EQUISPACED_ISA avx2
#include "EquispacedKernels.h"
