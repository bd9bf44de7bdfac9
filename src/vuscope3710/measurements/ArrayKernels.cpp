/*
 * Basic array kernels that report bad arguments through a status instead of throwing. Most work in
 * one pass over caller-owned memory, while convolve picks between FFT blocks and the direct sum by
 * the two lengths.
 */
#include "ArrayKernels.h"

#include <algorithm>

#include "FftConvolution.h"

namespace measMath {

long copyArray(const double* src, long count, double* dst) noexcept {
    if (count <= 0) return kCountNotPositive;
    std::copy_n(src, count, dst);
    return kSuccess;
}

long zeroArray(double* a, long count) noexcept {
    if (count <= 0) return kCountNotPositive;
    std::fill_n(a, count, 0.0);
    return kSuccess;
}

long log2Floor(long n) noexcept {
    if (n <= 0) return -1;
    long shifts = 0;
    // For example 10 goes to 5, 2, 1: three shifts.
    while (n > 1) {
        n >>= 1;
        ++shifts;
    }
    return shifts;
}

long unwrapPhase(double* phase, long count) noexcept {
    if (count <= 0) return kCountNotPositive;
    if (count <= 2) return kSuccess;
    double offset = 0.0;
    double previousRaw = phase[0];
    for (long k = 1; k < count; ++k) {
        const double raw = phase[k];
        // Jumps are measured between raw values, so earlier corrections don't count as jumps. Raw
        // 3.0 then -3.0 differs by -6, so 2*pi is added from there on, giving about 3.28.
        const double d = raw - previousRaw;
        if (d > kPi) {
            offset -= 2.0 * kPi;
        } else if (d < -kPi) {
            offset += 2.0 * kPi;
        }
        phase[k] = raw + offset;
        previousRaw = raw;
    }
    return kSuccess;
}

long integrate(const double* x, long count, double* y, double dt, double before,
               double after) noexcept {
    if (count <= 0) return kCountNotPositive;
    if (dt <= 0) return kIntervalNotPositive;
    const double h = dt / 6.0;
    // The raw neighbours are kept apart so that y may be x itself.
    double previous = before;
    double current = x[0];
    double sum = 0.0;
    for (long k = 0; k < count; ++k) {
        // Read before y[k] is written, which in-place use relies on.
        const double next = k + 1 < count ? x[k + 1] : after;
        const double step = (previous + 4.0 * current + next) * h;
        // Taking the first step as it is, not added to 0.0, preserves a negative zero.
        sum = k == 0 ? step : sum + step;
        y[k] = sum;
        previous = current;
        current = next;
    }
    return kSuccess;
}

long convolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    if (fftConvolutionIsFaster(nx, nh)) return fftConvolve(x, nx, h, nh, y);
    return directConvolve(x, nx, h, nh, y);
}

long directConvolve(const double* x, long nx, const double* h, long nh, double* y) noexcept {
    if (nh <= 0 || nx <= 0) return kCountNotPositive;
    // The loops below accumulate into y, so it must start cleared. With x = 1, 2 and h = 3, 4 the
    // result is 3, 10, 8.
    std::fill_n(y, nx + nh - 1, 0.0);
    for (long i = 0; i < nx; ++i) {
        const double xi = x[i];
        double* out = y + i;
        for (long j = 0; j < nh; ++j) out[j] += xi * h[j];
    }
    return kSuccess;
}

}  // namespace measMath
