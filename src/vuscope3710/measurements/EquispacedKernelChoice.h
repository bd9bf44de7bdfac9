// The instruction-set builds of the equally spaced samples' barycentric
// evaluation (EquispacedInterpolator) and the run-time choice among them,
// with the sets the real FFT chooses from (FftKernelChoice).
#pragma once

#include <cstdint>

#include "FftKernelChoice.h"

namespace measMath::equispaced {

// Values per call of evaluate.
constexpr long kBatch = 32;

// The weights of windows of `points` samples and the power of two that
// scales the differences: values are (-1)^k C(points - 1, k) / 2^(points - 1).
struct Weights {
    long points;
    double inverseScale;
    const double* values;
};

// For each i < count (1 to kBatch): out[i] := the polynomial through
// y[start[i]] .. y[start[i] + points - 1] at position t[i] (in sample steps
// from y[start[i]]). work holds 2 * points * kBatch doubles, 64-byte aligned.
void evaluate(fft::FftKernelSet set, const Weights& weights, double* work, const double* y,
              const std::uint64_t* start, const double* t, long count, double* out) noexcept;

namespace baseline {
void evaluate(const Weights& weights, double* work, const double* y, const std::uint64_t* start,
              const double* t, long count, double* out) noexcept;
}
namespace avx2 {
void evaluate(const Weights& weights, double* work, const double* y, const std::uint64_t* start,
              const double* t, long count, double* out) noexcept;
}
namespace avx512 {
void evaluate(const Weights& weights, double* work, const double* y, const std::uint64_t* start,
              const double* t, long count, double* out) noexcept;
}

}  // namespace measMath::equispaced
