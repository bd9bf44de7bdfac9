// Where a waveform crosses a level between two neighbouring samples.
#pragma once

#include <cmath>
#include <cstdint>

namespace measCrossingMath {

// The pair i, i + 1 crosses level when its samples lie on both sides or on
// it. The product of the distances to the level decides wherever it is
// neither 0 nor NaN (each distance has its sample's side as its sign, and an
// overflow keeps the sign); a product of 0 or NaN — a sample on the level, an
// underflow that lost the sign, a NaN or an infinite sample — is decided by
// comparisons.
inline bool crosses(const double* x, uint32_t i, double level) {
    const double a = x[i];
    const double b = x[i + 1];
    const double product = (a - level) * (b - level);
    // One side is the usual case: kept on the straight path.
    if (__builtin_expect(product > 0, 1)) return false;
    return product < 0 || (a <= level && b >= level) || (a >= level && b <= level);
}

// Position of that crossing in samples from sample 0, linearly interpolated
// (a flat pair is taken with a slope of 1). Differences beyond the range
// are taken in halves.
inline double crossingIndex(const double* x, uint32_t i, double level) {
    double a = x[i] - level;
    double d = x[i] - x[i + 1];
    if (!std::isfinite(a) || !std::isfinite(d)) {
        a = 0.5 * x[i] - 0.5 * level;
        d = 0.5 * x[i] - 0.5 * x[i + 1];
    }
    if (d == 0.0) d = 1.0;
    return i + a / d;
}

}  // namespace measCrossingMath
