// Engineering notation of a double: mantissa from 1 to below 1000 and an
// exponent that is a multiple of 3 ("2.500000e-3", "250.0e-3", "1.0").
#include <cmath>
#include <cstdio>

#include "support/status/Status.h"

namespace vuxlator::json1 {

void formatEngineeringDouble(char* buffer, size_t size, int32_t precision, double value) noexcept {
    if (!buffer || size == 0) return;
    const char* sign = value >= 0 ? "" : "-";
    double mantissa = std::fabs(value);
    int exponent = 0;
    // An infinite magnitude would never reach the range; it prints as is.
    if (mantissa != 0 && std::isfinite(mantissa)) {
        while (mantissa <= 1) {
            mantissa *= 1000;
            exponent -= 3;
        }
        while (mantissa >= 1000) {
            mantissa /= 1000;
            exponent += 3;
        }
    }
    if (mantissa == std::floor(mantissa)) precision = 1;
    if (exponent != 0)
        std::snprintf(buffer, size, "%s%.*fe%d", sign, precision, mantissa, exponent);
    else
        std::snprintf(buffer, size, "%s%.*f", sign, precision, mantissa);
}

}  // namespace vuxlator::json1
