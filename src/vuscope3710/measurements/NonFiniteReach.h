// The outputs of a convolution that non-finite samples reach, without a
// step per sample and tap: the records with many such samples.
#pragma once

namespace measMath {

// Sets each output y[k] (k < nx + nh - 1) that a non-finite sample of x
// reaches to the non-finite value the direct sum's terms give it: NaN when a
// NaN sample, an infinity times a zero tap or infinities of both signs meet
// there, else the infinity of the products' sign. The finite terms do not
// change it (a finite sum plus an infinity is that infinity, even where the
// finite terms' sum lies beyond the range of doubles). The signs are
// counted by two block convolutions of the infinities' signs with the taps'
// (counts are whole numbers far below 2^52, which the transforms give to
// within much less than 1/2). The taps must be finite. kAllocationFailed
// when the working areas cannot be had; y is then unchanged.
long addNonFiniteReach(const double* x, long nx, const double* h, long nh, double* y) noexcept;

}  // namespace measMath
