// Full linear convolution by overlap-add of real FFT blocks: the form of
// convolve for long filters, whose direct sum would take nx * nh steps.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Full linear convolution of x (nx values) with h (nh values) into nx+nh-1
// values of y (y overlaps neither input). The input is cut into blocks that,
// with the filter's length, fill one transform of 2^m points; each block's
// convolution is its spectrum times the filter's, transformed back and added
// in. Two working areas of 2^m doubles; kAllocationFailed without them.
long fftConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

// Whether fftConvolve takes less time than the direct sum for these lengths.
bool fftConvolutionIsFaster(long nx, long nh) noexcept;

}  // namespace measMath
