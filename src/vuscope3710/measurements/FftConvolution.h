// Full linear convolution by overlap-add of real FFT blocks: the form of
// convolve for long filters, whose direct sum would take nx * nh steps.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Full linear convolution of x (nx values) with h (nh values) into nx+nh-1
// values of y (y overlaps neither input) by FFT blocks (blockConvolveScaled),
// sample levels apart (MagnitudeLevels): the lowest level of magnitudes
// (with the zeros) in blocks of least cost, a lowest level of a few tiny
// samples joined to the one level above where the blocks' rounding stays within
// the bounds below (TinySampleJoin: the outputs those samples alone reach
// then take their direct sum, so that records with a few tiny samples take
// one transform); above it, each output takes the
// terms of the samples of its own level (the highest level among the samples
// that reach it) and the five levels below (those further down lie below
// 2^-48 of it), in one sum scaled by the power of two of the largest of
// them within one small block (about twice the taps), by the direct sum,
// by one block transform per small block's outputs, or, where the samples
// lie in clusters that fill less than half of their span, cluster by cluster
// (each by the direct sum or a short transform of the cluster against the
// stretch of taps that reaches the outputs), whichever takes the least
// time; the non-finite samples by the direct sum, or addNonFiniteReach when
// they are many, and the outputs they reach take no work above the lowest
// level. Every part is added in units of a power of two of its own and each
// output scaled back once (ScaledOutputs). So, calling outlying the samples at least 2^8
// times the largest magnitude of the rest (at any count of them):
// - outside their reach, each output equals the direct sum within
//   1e-12 * (the largest |x| of the rest) * sum|h|;
// - within their reach, each output is finite wherever the direct sum is
//   (beyond the range of doubles, the infinity of its sign; within the
//   transforms' rounding of the largest double, either), and equals it
//   within 1e-12 * (the largest |x| within max(128, 4 nh) samples) * sum|h|;
// - an output a non-finite sample reaches is the direct sum's non-finite
//   value (NaN or the infinity of its terms);
// - an output that no sample other than 0 reaches is 0, as its direct sum
//   (the lowest level's transforms, over the whole record, would leave it
//   the rounding of that level's samples in its block).
// The time is that of the record's transforms and, above the lowest level,
// for each level and each small block's span of its outputs (a window) the
// least of: the direct sum of the samples that reach them, one small block,
// and for each cluster of those samples (samples less than the window's
// outputs apart) the direct sum or three transforms of fewer than twice the
// cluster's and the window's length together. A sample is carried by at
// most twelve windows (its own level's and the five above's, two of each at
// most, as a window spans more outputs than the taps), so when the samples
// of the higher levels come in bursts, each level's outputs changing once
// a burst, the windows together take a few transforms of the record's
// length whatever the number of levels and the order they come in (at
// 65,536 taps and 10^6 samples, bursts through every level, then silence,
// the rows falling400, falling600, falling1200, rising600 and valley600 of
// FirExtremeRecordsBench: 8.0 to 14.0 times the CPU time of noise on an
// idle machine, 7.8 to 17.8 times beside other loads); whatever the layout, no
// window takes more than one small block. A filter with a non-finite tap takes the direct sum.
// kAllocationFailed when the working areas cannot be had.
long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

// Whether fftConvolve takes less time than the direct sum for these lengths.
bool fftConvolutionIsFaster(long nx, long nh) noexcept;

}  // namespace measMath
