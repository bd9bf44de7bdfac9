// The barycentric evaluation built for AVX-512 (see the library's
// CMakeLists.txt); chosen at run time when the processor has it.
#define VU_EQUISPACED_ISA avx512
#include "EquispacedKernels.h"
