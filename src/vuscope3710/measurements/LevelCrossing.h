// Where a waveform crosses a level between two neighbouring samples.
#pragma once

#include <cstdint>

namespace measCrossingMath {

// The pair i, i + 1 crosses level when its samples lie on both sides or on it.
inline bool crosses(const double* x, uint32_t i, double level) {
    return (x[i] - level) * (x[i + 1] - level) <= 0;
}

// Position of that crossing in samples from sample 0, linearly interpolated
// (a flat pair is taken with a slope of 1).
inline double crossingIndex(const double* x, uint32_t i, double level) {
    double d = x[i] - x[i + 1];
    if (d == 0.0) d = 1.0;
    return i + (x[i] - level) / d;
}

}  // namespace measCrossingMath
