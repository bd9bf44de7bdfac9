// Polynomial interpolation through equally spaced samples in the barycentric
// form, with the fixed weights of such samples: work in proportion to the
// number of samples per value (Neville's scheme takes its square).
#pragma once

#include <cstdint>

#include "AlignedDoubles.h"
#include "EquispacedKernelChoice.h"
#include "ScratchArray.h"

namespace measMath {

class EquispacedInterpolator {
  public:
    // Windows of 1 to kMaxPoints samples (beyond, the products of the
    // evaluation could leave the range of doubles); values are computed
    // kBatch at a time, by the widest instruction set the processor runs.
    static constexpr long kMaxPoints = 256;
    static constexpr long kBatch = equispaced::kBatch;

    // The weights of windows of points samples, evaluated with the kernels
    // of set (which the processor must run); ok() is false when points is
    // outside 1..kMaxPoints or the working areas cannot be allocated.
    explicit EquispacedInterpolator(long points, fft::FftKernelSet set = fft::bestKernelSet()) noexcept;
    bool ok() const noexcept { return ok_; }

    // For each i < count (1 to kBatch): out[i] := the value at position
    // t[i] of the polynomial through y[start[i]] .. y[start[i] + points - 1],
    // t in sample steps from y[start[i]] (0 at that sample, points - 1 at the
    // last). The result is the sample itself (to rounding) at a sample's position, and
    // within a sample of the window's centre it agrees with Neville's scheme
    // at the same position to 1e-12 of the window's largest magnitude
    // (windows up to 101 samples; towards the ends of long windows
    // interpolation through equally spaced samples is ill-conditioned, and
    // neither form is accurate there). A position computed from times
    // carries their rounding: see measPolyInterpolate.
    void evaluate(const double* y, const std::uint64_t* start, const double* t, long count,
                  double* out) noexcept;

  private:
    long points_;
    double scale_;     // a power of two at least points - 1: scaled differences stay within 1
    ScratchArray weights_;  // (-1)^k C(points - 1, k) / 2^(points - 1)
    AlignedDoubles work_;   // the windows' samples and prefix products, [k][batch lane]
    fft::FftKernelSet set_;
    bool ok_ = false;
};

}  // namespace measMath
