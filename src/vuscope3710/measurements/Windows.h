// The five periodic (DFT-even) windows of the numeric kernels; each
// multiplies n values in place (fill with 1.0 first to get the window).
#pragma once

#include "KernelStatus.h"

namespace measMath {

long hanningWindow(double* w, long n) noexcept;
long hammingWindow(double* w, long n) noexcept;
long blackmanWindow(double* w, long n) noexcept;
long flatTopWindow(double* w, long n) noexcept;
long triangleWindow(double* w, long n) noexcept;

}  // namespace measMath
