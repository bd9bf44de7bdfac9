/*
 * Sums parts into y while units_ keeps a power of two for each element, which add raises when a
 * part with a larger unit arrives and finish multiplies in. Both need ok() to be true, and finish
 * runs once, after the last add, since it leaves the units set.
 */
#include "ScaledOutputs.h"

#include <new>

#include "PowerOfTwo.h"

namespace measMath {

// Units lie between -2148 and 2046 (a sample's and a tap's exponents).
ScaledOutputs::ScaledOutputs(double* y, long count, int unit) noexcept
    : y_(y), count_(count), units_(new (std::nothrow) std::int16_t[static_cast<std::size_t>(count)]) {
    if (!units_) return;
    for (long k = 0; k < count; ++k) units_[k] = static_cast<std::int16_t>(unit);
}

void ScaledOutputs::add(long first, const double* values, long n, int unit) noexcept {
    double* y = y_ + first;
    std::int16_t* units = units_.get() + first;
    for (long k = 0; k < n; ++k) {
        const int u = units[k];
        if (u == unit) {
            y[k] += values[k];
        } else if (u < unit) {
            // A stored 16 in unit 0 meeting unit 3 becomes 2 before the addition.
            y[k] = scaleByPowerOfTwo(y[k], u - unit) + values[k];
            units[k] = static_cast<std::int16_t>(unit);
        } else {
            y[k] += scaleByPowerOfTwo(values[k], unit - u);
        }
    }
}

void ScaledOutputs::finish() noexcept {
    for (long k = 0; k < count_; ++k) y_[k] = scaleByPowerOfTwo(y_[k], units_[k]);
}

}  // namespace measMath
