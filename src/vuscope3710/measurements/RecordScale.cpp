#include "RecordScale.h"

#include <algorithm>
#include <cstring>

namespace measScale {

namespace {

// Two doubles side by side (SSE2's registers), and their bits.
typedef double Pair __attribute__((vector_size(16)));
typedef uint64_t PairBits __attribute__((vector_size(16)));

}  // namespace

double largestMagnitude(const double* x, uint32_t n) noexcept {
    // Four pairs of maxima side by side, so that the comparisons run two at
    // a time and do not wait on each other. a > m ? a : m passes NaN over
    // and is one maximum instruction per pair.
    constexpr PairBits kMagnitude = {~(uint64_t{1} << 63), ~(uint64_t{1} << 63)};
    Pair m[4] = {};
    uint32_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 4; ++k) {
            Pair v;
            std::memcpy(&v, x + i + 2 * k, sizeof v);
            const Pair a = reinterpret_cast<Pair>(reinterpret_cast<PairBits>(v) & kMagnitude);
            m[k] = a > m[k] ? a : m[k];
        }
    double largest = 0.0;
    for (int k = 0; k < 4; ++k)
        for (int lane = 0; lane < 2; ++lane) largest = m[k][lane] > largest ? m[k][lane] : largest;
    for (; i < n; ++i) {
        const double a = std::fabs(x[i]);
        largest = a > largest ? a : largest;
    }
    return largest;
}

RecordScale::RecordScale(int exponent) noexcept
    : exponent_(exponent), down_(std::ldexp(1.0, -exponent)), up_(std::ldexp(1.0, exponent)) {}

RecordScale RecordScale::forMagnitude(double largest) noexcept {
    if (!std::isfinite(largest) || largest == 0.0) return RecordScale{};
    // 2^±1022 are the widest powers of two that are normal both ways.
    return RecordScale(std::clamp(std::ilogb(largest), -1022, 1022));
}

RecordScale RecordScale::forExtremeMagnitude(double largest) noexcept {
    if (largest >= kSmallMagnitude && largest <= kLargeMagnitude) return RecordScale{};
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
