/*
 * Compares doubles so that tiny rounding differences count as equal.
 */
#include "atat/ranges/DefaultComparison.h"

#include <algorithm>
#include <cmath>

namespace atat {

int32_t DefaultComparison<double>::compare(double a, double b) noexcept {
    // Also settles equal infinities, whose difference below would be NaN.
    if (a == b) return 0;
    double difference;
    if (a == 0.0) {
        difference = std::fabs(b);
    } else if (b == 0.0) {
        difference = std::fabs(a);
    } else {
        // Relative to the larger magnitude: 1e9 and 1e9 + 1e-4 differ by about 1e-13, hence equal.
        difference = std::fabs(a - b) / std::max(std::fabs(a), std::fabs(b));
    }
    if (difference < kTolerance) return 0;
    return a < b ? -1 : 1;
}

}  // namespace atat
