#include "EquispacedInterpolator.h"

#include <algorithm>
#include <cstring>

namespace measMath {

EquispacedInterpolator::EquispacedInterpolator(long points) noexcept
    : points_(points),
      scale_(1.0),
      weights_(points >= 1 && points <= kMaxPoints ? points : 0),
      work_(points >= 1 && points <= kMaxPoints ? static_cast<std::size_t>(2 * points * kBatch) : 0) {
    if (!weights_.ok() || !work_.ok()) return;
    while (scale_ < static_cast<double>(points - 1)) scale_ *= 2.0;
    // C(e, k) / 2^e by Pascal's rule, each row halved, so none exceeds 1.
    double* w = weights_.get();
    w[0] = 1.0;
    for (long row = 1; row < points; ++row) {
        w[row] = 0.5 * w[row - 1];
        for (long k = row - 1; k > 0; --k) w[k] = 0.5 * (w[k] + w[k - 1]);
        w[0] *= 0.5;
    }
    for (long k = 1; k < points; k += 2) w[k] = -w[k];
    ok_ = true;
}

// With l(t) = prod_j (t - j), the barycentric value
//   p(t) = sum_k w_k y_k / (t - k)  /  sum_k w_k / (t - k)
// is, multiplied through by l(t), the quotient of sum_k w_k y_k P_k S_k and
// sum_k w_k P_k S_k, where P_k and S_k are the products of (t - j) over j < k
// and j > k: no division but the last, and a position on a sample gives
// that sample (every other term has the factor 0). The differences are
// scaled by 1/scale_, a power of two, so the products neither overflow nor
// underflow; the common factor cancels.
void EquispacedInterpolator::evaluate(const double* y, const std::uint64_t* start, const double* t, long count,
                                      double* out) noexcept {
    constexpr long P = kBatch / kLanes;
    const long n = points_;
    const double inverseScale = 1.0 / scale_;
    // The windows side by side, sample k of every lane in row k.
    double* rows = work_.get();
    double scaled[kBatch];
    for (long b = 0; b < kBatch; ++b) {
        const long lane = std::min(b, count - 1);
        scaled[b] = t[lane] * inverseScale;
        const double* window = y + start[lane];
        for (long k = 0; k < n; ++k) rows[k * kBatch + b] = window[k];
    }
    Lanes position[P];
    Lanes product[P];
    for (long p = 0; p < P; ++p) {
        std::memcpy(&position[p], scaled + p * kLanes, sizeof(Lanes));
        product[p] = Lanes{} + 1.0;
    }
    Lanes* prefix = reinterpret_cast<Lanes*>(rows + n * kBatch);
    for (long k = 0; k < n; ++k) {
        const double node = static_cast<double>(k) * inverseScale;
        for (long p = 0; p < P; ++p) {
            prefix[k * P + p] = product[p];
            product[p] *= position[p] - node;
        }
    }
    Lanes suffix[P];
    Lanes numerator[P];
    Lanes denominator[P];
    for (long p = 0; p < P; ++p) {
        suffix[p] = Lanes{} + 1.0;
        numerator[p] = Lanes{};
        denominator[p] = Lanes{};
    }
    const double* w = weights_.get();
    for (long k = n - 1; k >= 0; --k) {
        const double node = static_cast<double>(k) * inverseScale;
        for (long p = 0; p < P; ++p) {
            Lanes sample;
            std::memcpy(&sample, rows + k * kBatch + p * kLanes, sizeof(Lanes));
            const Lanes term = w[k] * prefix[k * P + p] * suffix[p];
            numerator[p] += term * sample;
            denominator[p] += term;
            suffix[p] *= position[p] - node;
        }
    }
    double quotient[kBatch];
    for (long p = 0; p < P; ++p) {
        const Lanes q = numerator[p] / denominator[p];
        std::memcpy(quotient + p * kLanes, &q, sizeof(Lanes));
    }
    std::copy_n(quotient, count, out);
}

}  // namespace measMath
