#include "measStats.h"

#include <cmath>
#include <limits>

void measStats::add(const double* x) {
    count_ += 1;
    if (!std::isnan(*x)) {
        if (!seen_ || *x < minimum_) minimum_ = *x;
        if (!seen_ || *x > maximum_) maximum_ = *x;
        seen_ = true;
    }
    if (std::isinf(*x)) return;
    if (std::isfinite(*x) && *x != 0.0) {
        const int e = std::ilogb(*x);
        if (!scaled_ || e > exponent_) {
            // Exact but for parts far below the new largest magnitude.
            sum_ = std::ldexp(sum_, exponent_ - e);
            sumOfSquares_ = std::ldexp(sumOfSquares_, 2 * (exponent_ - e));
            exponent_ = e;
            scaled_ = true;
        }
    }
    const double v = std::ldexp(*x, -exponent_);
    sum_ += v;
    summed_ += 1;
    sumOfSquares_ += v * v;
}

void measStats::results(double* mean, double* stdev, double* min, double* max, int32_t* count) const {
    const double m = summed_ == 0 ? 0.0 : sum_ / static_cast<double>(summed_);
    const double v = sumOfSquares_ - sum_ * m;
    *mean = std::ldexp(m, exponent_);
    *stdev = v <= 0 || summed_ < 2 ? 0.0 : std::ldexp(std::sqrt(v / static_cast<double>(summed_ - 1)), exponent_);
    *min = minimum_;
    *max = maximum_;
    *count = static_cast<int32_t>(count_);
}

void measStats::reset() {
    count_ = 0;
    summed_ = 0;
    seen_ = false;
    exponent_ = 0;
    scaled_ = false;
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    minimum_ = std::numeric_limits<double>::max();
    maximum_ = -std::numeric_limits<double>::max();
}
