// The instruction-set builds of the planned real FFT and the run-time choice
// among them.
#pragma once

#include "FftTables.h"

namespace measMath::fft {

enum class FftKernelSet { baseline, avx2 };

// The widest set this processor runs (AVX2 needs fused multiply-add too).
FftKernelSet bestKernelSet() noexcept;

// The transform of t.n real values in place with the kernels of one set.
void plannedRealFft(FftKernelSet set, const FftTables& t, const FftScratch& s, double* x) noexcept;

namespace baseline {
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept;
}
namespace avx2 {
void plannedRealFft(const FftTables& t, const FftScratch& s, double* x) noexcept;
}

}  // namespace measMath::fft
