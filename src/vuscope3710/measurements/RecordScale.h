// Powers of two that bring a record's magnitudes near 1, so that sums,
// squares and transforms of records at either end of the range of doubles
// neither overflow nor vanish. A computation runs on the scaled values and
// its result is scaled back once; scaling by a power of two is exact, so
// results that stay in range are those of the unscaled computation, bit
// for bit.
#pragma once

#include <cmath>
#include <cstdint>

namespace measScale {

// The largest |x[i]|, i < n; NaN samples are passed over, an infinite one
// makes it infinite; 0 for n = 0.
double largestMagnitude(const double* x, uint32_t n) noexcept;

class RecordScale {
  public:
    // No scaling.
    RecordScale() = default;
    // Brings largest (a magnitude) into [1, 2): 2^-ilogb(largest), within
    // the exponents whose powers of two are normal both ways. No scaling for
    // 0, a non-finite value or one already in [1, 2).
    static RecordScale forMagnitude(double largest) noexcept;
    // The same for a record's largest magnitude.
    static RecordScale of(const double* x, uint32_t n) noexcept { return forMagnitude(largestMagnitude(x, n)); }
    // As forMagnitude, but only for magnitudes outside [2^-256, 2^256], where
    // transforms and filters of up to 2^31 samples stay well in range.
    static RecordScale forExtremeMagnitude(double largest) noexcept;

    bool scales() const noexcept { return exponent_ != 0; }
    int exponent() const noexcept { return exponent_; }
    // A sample in the scaled domain.
    double down(double v) const noexcept { return v * down_; }
    // A result of the scaled domain (a sum, a root of a sum of squares, a
    // line's amplitude) back in the record's units: one rounding, ±inf when
    // beyond the range.
    double up(double v) const noexcept { return v * up_; }
    double downFactor() const noexcept { return down_; }
    double upFactor() const noexcept { return up_; }

    // x[i] := x[i] · 2^±exponent for i < n.
    void scaleDown(double* x, uint32_t n) const noexcept;
    void scaleUp(double* x, uint32_t n) const noexcept;

  private:
    explicit RecordScale(int exponent) noexcept;
    int exponent_ = 0;
    double down_ = 1.0;
    double up_ = 1.0;
};

// Results below this magnitude may have lost accuracy to squares or
// products that fell below the normal range; computeScaled evaluates them again.
inline constexpr double kSmallResult = 0x1p-256;
// Samples above this magnitude are extreme: forExtremeMagnitude scales a
// record that holds one.
inline constexpr double kLargeMagnitude = 0x1p256;
// forExtremeMagnitude scales a record whose every magnitude lies below this
// one (and one that is not all zeros).
inline constexpr double kSmallMagnitude = 0x1p-256;

// A result over the record x computed by compute(scale), which works on
// scale.down(x[i]) and returns its result through scale.up: first without
// scaling, and, when that result is not finite or is smaller than
// kSmallResult, again at the record's scale (the largest magnitude brought
// near 1). A record holding an infinite sample keeps its first result.
template <typename Compute>
double computeScaled(const double* x, uint32_t n, Compute compute) {
    const double plain = compute(RecordScale{});
    if (std::isfinite(plain) && !(std::fabs(plain) < kSmallResult)) return plain;
    const RecordScale scale = RecordScale::of(x, n);
    return scale.scales() ? compute(scale) : plain;
}

// A result that computeScaled would take, and for a result that is a sum
// of the samples (times powers of two) multiplied or divided only after the
// sum: compute(scale) returns {result, whether each such sum was exactly 0}.
// Additions round alike at every scale (a sum below the normal range is
// exact), so a finite sum of exactly 0 is 0 at any scale: the plain result
// then stands (a ±0.5 square wave averages to 0 without a second pass).
struct ScaledSum {
    double result;
    bool zeroSum;
};
template <typename Compute>
double computeScaledSum(const double* x, uint32_t n, Compute compute) {
    const ScaledSum plain = compute(RecordScale{});
    if (plain.zeroSum && std::isfinite(plain.result)) return plain.result;
    return computeScaled(x, n, [&](const RecordScale& scale) {
        return scale.scales() ? compute(scale).result : plain.result;
    });
}

// a + k·b, ±inf only when the result lies beyond the range and not when
// k·b alone does (as long as |k·b| stays within 4 times the largest double);
// otherwise the plain a + k·b, rounded as written.
double addMultiple(double a, double k, double b) noexcept;

}  // namespace measScale
