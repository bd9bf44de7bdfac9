// Overlap-add of real FFT blocks: the transform part of the long filters'
// convolution, on a record whose samples the caller may mask and scale.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// How the block convolution takes the record. A sample whose IEEE exponent
// field (the 11 bits above the fraction: 2047 for inf and NaN) is at least
// maskedField enters the transforms as 0. The samples are multiplied by
// 2^-recordExponent before the transforms and the outputs by
// 2^recordExponent after them: powers of two, exact unless a value leaves
// the range of doubles.
struct BlockInput {
    unsigned maskedField = 2047;
    int recordExponent = 0;
};

// The time of a block convolution of these lengths (both above 0) in steps
// of the direct sum, one multiply-add of a sample and a tap.
double blockConvolutionCost(long nx, long nh) noexcept;

// Full linear convolution of x (nx values, masked and scaled as input says)
// with h (nh values) into nx+nh-1 values of y, which overlaps neither. The
// input is cut into blocks that, with the filter's length, fill one
// transform of 2^m points; each block's convolution is its spectrum times
// the filter's, transformed back and added in. Taps far from 1 either way
// are scaled by a power of two as the record is; an output that the
// transforms' rounding carries beyond the range of doubles is taken from the
// direct sum. Two working areas of 2^m doubles; kAllocationFailed without
// them. The taps must be finite.
long blockConvolve(const double* x, long nx, const double* h, long nh, const BlockInput& input,
                   double* y) noexcept;

}  // namespace measMath
