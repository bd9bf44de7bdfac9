// Whole numbers from the auto-setup's double-precision estimates, defined for
// every input: NaN gives 0, values beyond the target type its nearest bound.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace vuscopeautosetup {

template <typename Integer>
Integer truncateSaturated(double value) noexcept {
    constexpr double kMin = static_cast<double>(std::numeric_limits<Integer>::min());
    // The largest double below the type's bound + 1 (which is exact).
    constexpr double kAboveMax = static_cast<double>(std::numeric_limits<Integer>::max() / 2 + 1) * 2.0;
    if (std::isnan(value)) return 0;
    if (value <= kMin) return std::numeric_limits<Integer>::min();
    if (value >= kAboveMax) return std::numeric_limits<Integer>::max();
    return static_cast<Integer>(value);
}

}  // namespace vuscopeautosetup
