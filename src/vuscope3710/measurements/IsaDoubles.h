// The number of doubles the widest vector registers of the instruction set
// the including file is compiled for hold (AVX-512: 8, AVX: 4, else SSE2's
// 2). A macro, as the kernels are compiled once per instruction set.
#pragma once

#if defined(__AVX512F__)
#define VU_ISA_DOUBLES 8
#elif defined(__AVX__)
#define VU_ISA_DOUBLES 4
#else
#define VU_ISA_DOUBLES 2
#endif
