#include "RealFFT.h"

#include <cmath>

#include "ArrayKernels.h"
#include "PlannedRealFft.h"
#include "ScratchArray.h"
#include "SplitRadixFft.h"

namespace measMath {

long realFFT(double* x, long n, long m) noexcept {
    if (n <= 1) return kSuccess;
    if (m > 0 && m < 63 && n == 1L << m && fft::plannedRealFft(fft::bestKernelSet(), x, m)) return kSuccess;
    fft::splitRadixRealFft(x, n, m);
    return kSuccess;
}

long amplitudePhaseSpectrum(const double* x, long n, long scaleCount, long unwrap,
                            double* amplitude, double* phase, double dt, double* df) noexcept {
    if (n <= 0) return kCountNotPositive;
    if ((n & (n - 1)) != 0) return kNotPowerOfTwo;
    ScratchArray scratch(n);
    if (!scratch.ok()) return kAllocationFailed;
    copyArray(x, n, scratch.get());
    return amplitudePhaseSpectrumInPlace(scratch.get(), n, scaleCount, unwrap, amplitude, phase, dt, df);
}

long amplitudePhaseSpectrumInPlace(double* X, long n, long scaleCount, long unwrap,
                                   double* amplitude, double* phase, double dt, double* df) noexcept {
    if (n <= 0) return kCountNotPositive;
    if ((n & (n - 1)) != 0) return kNotPowerOfTwo;
    realFFT(X, n, log2Floor(n));
    const double scale = static_cast<double>(scaleCount);
    amplitude[0] = std::fabs(X[0]) / scale;
    phase[0] = X[0] >= 0 ? 0.0 : kPi;
    const double lineScale = 1.4142135623730951 / scale;
    for (long k = 1; k < n / 2; ++k) {
        const double re = X[k];
        const double im = X[n - k];
        amplitude[k] = lineScale * std::sqrt(re * re + im * im);
        phase[k] = std::atan2(im, re);
    }
    if (unwrap != 0) static_cast<void>(unwrapPhase(phase, n / 2));
    *df = 1.0 / (static_cast<double>(n) * dt);
    return kSuccess;
}

}  // namespace measMath
