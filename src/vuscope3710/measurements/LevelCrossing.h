// Where a waveform crosses a level between two neighbouring samples.
#pragma once

#include <cmath>
#include <cstdint>

namespace measCrossingMath {

// The pair i, i + 1 crosses level when its samples lie on both sides or on
// it, decided by comparisons (the product of the distances to the level
// loses its sign when it underflows to 0), combined without branches.
inline bool crosses(const double* x, uint32_t i, double level) {
    const double a = x[i];
    const double b = x[i + 1];
    const int below = static_cast<int>(a <= level) & static_cast<int>(b >= level);
    const int above = static_cast<int>(a >= level) & static_cast<int>(b <= level);
    return (below | above) != 0;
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
