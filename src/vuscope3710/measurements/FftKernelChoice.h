// The instruction-set builds of the planned real FFT and the run-time choice
// among them.
#pragma once

#include "FftTables.h"

namespace measMath::fft {

enum class FftKernelSet { baseline, avx2, avx512 };

// Whether this processor runs the kernels of a set (AVX2 with fused
// multiply-adds), and the widest such set.
bool runsKernelSet(FftKernelSet set) noexcept;
FftKernelSet bestKernelSet() noexcept;

// The transform of t.n real values in place with the kernels of one set.
void plannedRealFft(FftKernelSet set, const FftTables& t, const FftScratch& s, double* x) noexcept;

namespace baseline {
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept;
}
namespace avx2 {
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept;
}
namespace avx512 {
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept;
}

}  // namespace measMath::fft
