/*
 * Builds the weights of one window length once, then hands them to the kernels with each batch.
 * The kernels write to the shared work area, so one object serves one evaluate call at a time, and
 * only after ok() holds.
 */
#include "EquispacedInterpolator.h"

namespace measMath {

EquispacedInterpolator::EquispacedInterpolator(long points, fft::FftKernelSet set) noexcept
    : points_(points),
      scale_(1.0),
      weights_(points >= 1 && points <= kMaxPoints ? points : 0),
      work_(points >= 1 && points <= kMaxPoints ? static_cast<std::size_t>(2 * points * kBatch) : 0),
      set_(set) {
    if (!weights_.ok() || !work_.ok()) return;
    while (scale_ < static_cast<double>(points - 1)) scale_ *= 2.0;
    // C(e, k) / 2^e by Pascal's rule, each row halved, so none exceeds 1.
    double* w = weights_.get();
    w[0] = 1.0;
    for (long row = 1; row < points; ++row) {
        w[row] = 0.5 * w[row - 1];
        // Descending k keeps w[k - 1] at the previous row's value; 4 points end as 1/8, 3/8, 3/8,
        // 1/8.
        for (long k = row - 1; k > 0; --k) w[k] = 0.5 * (w[k] + w[k - 1]);
        w[0] *= 0.5;
    }
    for (long k = 1; k < points; k += 2) w[k] = -w[k];
    ok_ = true;
}

void EquispacedInterpolator::evaluate(const double* y, const std::uint64_t* start, const double* t, long count,
                                      double* out) noexcept {
    // The reciprocal is exact, as scale_ is a power of two.
    const equispaced::Weights weights{points_, 1.0 / scale_, weights_.get()};
    equispaced::evaluate(set_, weights, work_.get(), y, start, t, count, out);
}

}  // namespace measMath
