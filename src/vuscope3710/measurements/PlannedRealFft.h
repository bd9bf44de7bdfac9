// The real FFT on the cached tables of its size, with a borrowed working area.
#pragma once

#include "FftKernelChoice.h"

namespace measMath::fft {

// Transforms n = 2^m real values in place, packed as realFFT packs them, with
// the kernels of the given set. False, with x untouched, when the size has no
// tables (m outside FftPlan's range) or they or a working area cannot be
// allocated.
bool plannedRealFft(FftKernelSet set, double* x, long m) noexcept;

class FftPlan;
// The same on a given plan (of n = 2^m); false only when no working area can
// be had.
bool plannedRealFft(FftKernelSet set, const FftPlan& plan, double* x) noexcept;

}  // namespace measMath::fft
