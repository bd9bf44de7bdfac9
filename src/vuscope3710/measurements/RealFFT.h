// In-place real-input FFT and the single-sided amplitude and phase spectrum
// built on it.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Forward DFT of n = 2^m real values in place, packed as Re X[0..n/2] at
// 0..n/2 and Im X[k] at n-k (k = 1..n/2-1). Nothing happens for n <= 1.
// Sizes 2^7 to 2^22 run on tables made on the size's first use and kept for
// the process (FftPlan), allocating nothing on later calls; other sizes, or
// when the tables cannot be allocated, run table-free. Always 0.
long realFFT(double* x, long n, long m) noexcept;

// RMS amplitude and phase of lines 0 .. n/2-1 (one line when n is 1) of the
// n samples x (n a power of two), amplitudes scaled by the scaleCount samples
// the record had before zero padding; phases unwrapped when unwrap is
// non-zero; *df = 1/(n*dt). One scratch array of n doubles.
long amplitudePhaseSpectrum(const double* x, long n, long scaleCount, long unwrap,
                            double* amplitude, double* phase, double dt, double* df) noexcept;

// The same on a copy the caller gives away: x is transformed in place
// (realFFT) and its values are lost; no scratch array. The amplitude and
// phase arrays overlap neither x nor each other.
long amplitudePhaseSpectrumInPlace(double* x, long n, long scaleCount, long unwrap,
                                   double* amplitude, double* phase, double dt, double* df) noexcept;

}  // namespace measMath
