#include "measStats.h"

#include <cmath>
#include <limits>

void measStats::add(const double* x) {
    const double value = *x;
    count_ += 1;
    if (!std::isnan(value)) {
        if (!seen_ || value < minimum_) minimum_ = value;
        if (!seen_ || value > maximum_) maximum_ = value;
        seen_ = true;
    }
    if (std::isinf(value)) return;
    // Most values lie within the units already set: one comparison.
    if (!(std::fabs(value) < limit_) && std::isfinite(value) && value != 0.0) {
        const int e = std::ilogb(value);
        if (!scaled_ || e > exponent_) {
            // Exact but for parts far below the new largest magnitude.
            sum_ = std::ldexp(sum_, exponent_ - e);
            sumOfSquares_ = std::ldexp(sumOfSquares_, 2 * (exponent_ - e));
            setUnits(e);
        }
    }
    // A product by a power of two rounds as ldexp does.
    const double v = down_ != 0.0 ? value * down_ : std::ldexp(value, -exponent_);
    sum_ += v;
    summed_ += 1;
    sumOfSquares_ += v * v;
}

void measStats::setUnits(int exponent) {
    exponent_ = exponent;
    scaled_ = true;
    // 2^-exponent is a double for exponents from -1023 up.
    down_ = exponent >= -1023 ? std::ldexp(1.0, -exponent) : 0.0;
    limit_ = std::ldexp(1.0, exponent + 1);
}

void measStats::results(double* mean, double* stdev, double* min, double* max,
                        int32_t* count) const {
    const double m = summed_ == 0 ? 0.0 : sum_ / static_cast<double>(summed_);
    const double v = sumOfSquares_ - sum_ * m;
    *mean = std::ldexp(m, exponent_);
    *stdev = v <= 0 || summed_ < 2
                 ? 0.0
                 : std::ldexp(std::sqrt(v / static_cast<double>(summed_ - 1)), exponent_);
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
    down_ = 1.0;
    limit_ = 0.0;
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    minimum_ = std::numeric_limits<double>::max();
    maximum_ = -std::numeric_limits<double>::max();
}
