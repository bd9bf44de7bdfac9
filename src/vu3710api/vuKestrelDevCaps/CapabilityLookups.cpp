/*
 * Compares doubles by absolute difference; two infinities are handled first, because subtracting
 * equal ones gives NaN, which fails the tolerance test.
 */
#include "vuKestrelDevCaps/CapabilityLookups.h"

#include <cfloat>
#include <cmath>

namespace hsaiKestrel {

bool approximatelyEqual(double a, double b) noexcept {
    static const double tolerance = 1e-8;
    if (std::fabs(a) > DBL_MAX && std::fabs(b) > DBL_MAX) return a == b;
    return std::fabs(a - b) <= tolerance;
}

}  // namespace hsaiKestrel
