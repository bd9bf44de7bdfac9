#include "RecordScale.h"

#include <algorithm>

namespace measScale {

double largestMagnitude(const double* x, uint32_t n) noexcept {
    // Four maxima side by side, so that the comparisons do not wait on each other.
    double m[4] = {0.0, 0.0, 0.0, 0.0};
    uint32_t i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) {
            const double a = std::fabs(x[i + k]);
            m[k] = a > m[k] ? a : m[k];
        }
    for (; i < n; ++i) {
        const double a = std::fabs(x[i]);
        m[0] = a > m[0] ? a : m[0];
    }
    return std::max(std::max(m[0], m[1]), std::max(m[2], m[3]));
}

RecordScale::RecordScale(int exponent) noexcept
    : exponent_(exponent), down_(std::ldexp(1.0, -exponent)), up_(std::ldexp(1.0, exponent)) {}

RecordScale RecordScale::forMagnitude(double largest) noexcept {
    if (!std::isfinite(largest) || largest == 0.0) return RecordScale{};
    // 2^±1022 are the widest powers of two that are normal both ways.
    return RecordScale(std::clamp(std::ilogb(largest), -1022, 1022));
}

RecordScale RecordScale::forExtremeMagnitude(double largest) noexcept {
    constexpr double kLow = 0x1p-256;
    constexpr double kHigh = 0x1p256;
    if (largest >= kLow && largest <= kHigh) return RecordScale{};
    return forMagnitude(largest);
}

void RecordScale::scaleDown(double* x, uint32_t n) const noexcept {
    const double f = down_;
    for (uint32_t i = 0; i < n; ++i) x[i] *= f;
}

void RecordScale::scaleUp(double* x, uint32_t n) const noexcept {
    const double f = up_;
    for (uint32_t i = 0; i < n; ++i) x[i] *= f;
}

double addMultiple(double a, double k, double b) noexcept {
    const double r = a + k * b;
    if (std::isfinite(r) || !std::isfinite(a) || !std::isfinite(b)) return r;
    // k·b alone left the range: a quarter of everything stays within it.
    return 4.0 * (0.25 * a + k * (0.25 * b));
}

}  // namespace measScale
