// Butterworth and Chebyshev IIR filters of a whole array from rest: bilinear
// designs with pre-warped frequencies, run as a chain of low-order sections
// into y, the first from x, the others in place (x and y may be the same
// array). fs is the sampling rate.
#pragma once

#include "KernelStatus.h"

namespace measMath {

struct IirChain;

long butterworthLowPass(const double* x, long n, long order, double* y, double fs,
                        double fc) noexcept;
long butterworthHighPass(const double* x, long n, long order, double* y, double fs,
                         double fc) noexcept;
long butterworthBandPass(const double* x, long n, long order, double* y, double fs,
                         double fLow, double fHigh) noexcept;
long butterworthBandStop(const double* x, long n, long order, double* y, double fs,
                         double fLow, double fHigh) noexcept;
long chebyshevLowPass(const double* x, long n, long order, double* y, double fs, double fc,
                      double rippleDb) noexcept;
long chebyshevHighPass(const double* x, long n, long order, double* y, double fs, double fc,
                       double rippleDb) noexcept;
long chebyshevBandPass(const double* x, long n, long order, double* y, double fs,
                       double fLow, double fHigh, double rippleDb) noexcept;
long chebyshevBandStop(const double* x, long n, long order, double* y, double fs,
                       double fLow, double fHigh, double rippleDb) noexcept;

// The sections and gain of the design that the function of the same kind
// and type (lowPass to bandStop; low- and high-pass take their cut-off in
// fLow) runs, for addExtremeResponse; the function's own checks apply.
long butterworthChain(long type, long order, double fs, double fLow, double fHigh,
                      IirChain& chain) noexcept;
long chebyshevChain(long type, long order, double fs, double fLow, double fHigh, double rippleDb,
                    IirChain& chain) noexcept;

}  // namespace measMath
