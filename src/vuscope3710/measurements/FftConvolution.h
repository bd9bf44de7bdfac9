// Full linear convolution by overlap-add of real FFT blocks: the form of
// convolve for long filters, whose direct sum would take nx * nh steps.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Full linear convolution of x (nx values) with h (nh values) into nx+nh-1
// values of y (y overlaps neither input) by FFT blocks (blockConvolveScaled),
// sample levels apart (MagnitudeLevels): the lowest level of magnitudes
// (with the zeros) in blocks of least cost; each level above it in groups
// of one small block (about twice the taps), each group scaled by its own
// largest sample's power of two and added only to the outputs its samples
// reach; the non-finite samples by the direct sum, or addNonFiniteReach when
// they are many. Every part is added in units of a power of two of its own
// and each output scaled back once (ScaledOutputs). So, calling outlying the
// samples at least 2^8 times the largest magnitude of the rest (at any count
// of them):
// - outside their reach, each output equals the direct sum within
//   1e-12 * (the largest |x| of the rest) * sum|h|;
// - within their reach, each output is finite wherever the direct sum is
//   (beyond the range of doubles, the infinity of its sign; within the
//   transforms' rounding of the largest double, either), and equals it
//   within 1e-12 * (the largest |x| within max(128, 4 nh) samples) * sum|h|;
// - an output a non-finite sample reaches is the direct sum's non-finite
//   value (NaN or the infinity of its terms).
// The time is that of the record's transforms, and for each level above the
// lowest at most that of small blocks over the stretch its samples span
// (never more than the direct sum of those samples): within a few times the
// transforms' for any few levels, up to one transform of the record per
// level when many levels (at most 262) are spread over all of it. A filter
// with a non-finite tap takes the direct sum.
// kAllocationFailed when the working areas cannot be had.
long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

// Whether fftConvolve takes less time than the direct sum for these lengths.
bool fftConvolutionIsFaster(long nx, long nh) noexcept;

}  // namespace measMath
