// The real FFT on the cached tables of its size, with a borrowed working area.
#pragma once

#include "FftKernelChoice.h"

namespace measMath::fft {

// Transforms n = 2^m real values in place, packed as realFFT packs them, with
// the kernels of the given set. False, with x untouched, when the size has no
// tables (m outside FftPlan's range) or they or a working area cannot be
// allocated.
bool plannedRealFft(FftKernelSet set, double* x, long m) noexcept;

}  // namespace measMath::fft
