// The barycentric evaluation for any x86-64 processor.
#define VU_EQUISPACED_ISA baseline
#include "EquispacedKernels.h"
