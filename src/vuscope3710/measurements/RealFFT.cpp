/*
 * Turns real samples into a packed transform, and that into amplitude and phase lines.
 * amplitudePhaseSpectrum copies its input to scratch and hands the copy to
 * amplitudePhaseSpectrumInPlace, which calls realFFT and reads the packed result from both ends.
 * realFFT tries the planned kernels first and otherwise runs the split-radix transform.
 */
#include "RealFFT.h"

#include <cmath>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
    // Lines k and n-k share a sinusoid's energy, hence the root of 2 for RMS: a cosine of peak 1
    // over 8 samples has |X[1]| = 4, giving 1.414 * 4 / 8 = 0.707.
    const double lineScale = 1.4142135623730951 / scale;
    // The amplitudes two lines at a time (each lane rounds as one line alone
    // would), with the two lines' phases in the same step: the square roots
    // run while the arc tangents, calls of their own, are computed.
    long k = 1;
#ifdef __SSE2__
    const __m128d pairScale = _mm_set1_pd(lineScale);
    for (; k + 2 <= n / 2; k += 2) {
        const __m128d re = _mm_loadu_pd(X + k);
        const __m128d imReversed = _mm_loadu_pd(X + n - k - 1);
        const __m128d im = _mm_shuffle_pd(imReversed, imReversed, 1);
        const __m128d power = _mm_add_pd(_mm_mul_pd(re, re), _mm_mul_pd(im, im));
        _mm_storeu_pd(amplitude + k, _mm_mul_pd(pairScale, _mm_sqrt_pd(power)));
        phase[k] = std::atan2(X[n - k], X[k]);
        phase[k + 1] = std::atan2(X[n - k - 1], X[k + 1]);
    }
#endif
    for (; k < n / 2; ++k) {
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
