// Polynomial interpolation through n points by Neville's algorithm.
#pragma once

#include "KernelStatus.h"

namespace measMath {

// *y = value at x of the polynomial through (xa[i], ya[i]), *dy = the last
// correction as an error estimate. On kEqualAbscissae *y has been written and
// *dy has not. Two scratch arrays of n doubles.
long polyInterpolate(const double* xa, const double* ya, long n, double x, double* y,
                     double* dy) noexcept;

// The same with the caller's scratch (c and d of n doubles each): no allocation.
long polyInterpolateWith(const double* xa, const double* ya, long n, double x, double* y,
                         double* dy, double* c, double* d) noexcept;

}  // namespace measMath
