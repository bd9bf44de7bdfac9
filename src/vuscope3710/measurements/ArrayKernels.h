// Array utilities of the numeric kernels: copy, zero, floor(log2), phase
// unwrapping, running integral and full linear convolution.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// Copies count values; kCountNotPositive when count <= 0.
long copyArray(const double* src, long count, double* dst) noexcept;
// Sets count values to 0.0; kCountNotPositive when count <= 0.
long zeroArray(double* a, long count) noexcept;
// floor(log2 n), the number of right shifts bringing n down to 1; -1 when n <= 0.
long log2Floor(long n) noexcept;
// Removes jumps of more than pi in place (at most one 2*pi step per sample);
// one or two values are left unchanged.
long unwrapPhase(double* phase, long count) noexcept;
// Running integral of x into y with the 1-4-1 weights over each interval;
// before and after stand for x[-1] and x[count]. x and y may be the same.
long integrate(const double* x, long count, double* y, double dt, double before,
               double after) noexcept;
// Full linear convolution into nx+nh-1 values of y (y overlaps neither input):
// by FFT blocks (fftConvolve) where that is faster, else the direct sum. The
// two agree within 1e-12 * max|x| * sum|h| at every value, and closer beside
// outlying or non-finite samples (fftConvolve says how).
long convolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;
// The same by the direct sum, nx * nh multiply-adds.
long directConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept;

}  // namespace measMath
