// Full linear convolution by overlap-add of real FFT blocks: the form of
// convolve for long filters, whose direct sum would take nx * nh steps.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Full linear convolution of x (nx values) with h (nh values) into nx+nh-1
// values of y (y overlaps neither input), by FFT blocks (blockConvolve) on
// the samples that are neither non-finite nor outlying (OutlyingSamples:
// far above the rest of the record), scaled by a power of two when they lie
// near the ends of the range of doubles; the samples left out add their
// contributions by the direct sum, so that a transform never carries them:
// - outside the reach of the samples left out, each output equals the
//   direct sum within 1e-12 * (the largest |x| kept) * sum|h|;
// - within their reach, each output is finite wherever the direct sum is
//   and equals it within 1e-12 * (the largest |x| in its reach) * sum|h|;
//   an output a non-finite sample reaches is the direct sum's non-finite
//   value (NaN or the infinity of its terms).
// At most L = max(16, the transforms' steps / (8 nh)) finite samples are
// left out (nh steps each), and more than L non-finite ones take
// addNonFiniteReach (two more block convolutions) rather than nh steps
// each: the time stays within a few times the transforms', whatever the
// record holds. A filter with a non-finite tap takes the direct sum.
// kAllocationFailed when the working areas cannot be had.
long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

// Whether fftConvolve takes less time than the direct sum for these lengths.
bool fftConvolutionIsFaster(long nx, long nh) noexcept;

}  // namespace measMath
