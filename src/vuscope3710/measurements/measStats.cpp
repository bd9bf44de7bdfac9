#include "measStats.h"

#include <cmath>
#include <limits>

void measStats::add(const double* x) {
    const double value = *x;
    count_ += 1;
    // A NaN compares false: it is neither.
    if (value < minimum_) minimum_ = value;
    if (value > maximum_) maximum_ = value;
    // Most values lie within the units already set: one comparison, and a
    // product by a power of two, which rounds as ldexp does.
    if (std::fabs(value) < limit_) {
        const double v = value * down_;
        sum_ += v;
        sumOfSquares_ += v * v;
        return;
    }
    addBeyondUnits(value);
}

void measStats::addBeyondUnits(double value) {
    if (std::isinf(value)) {
        infinite_ += 1;
        return;
    }
    if (std::isfinite(value) && value != 0.0) {
        const int e = std::ilogb(value);
        if (!scaled_ || e > exponent_) {
            // Exact but for parts far below the new largest magnitude.
            sum_ = std::ldexp(sum_, exponent_ - e);
            sumOfSquares_ = std::ldexp(sumOfSquares_, 2 * (exponent_ - e));
            setUnits(e);
        }
    }
    const double v = down_ != 0.0 ? value * down_ : std::ldexp(value, -exponent_);
    sum_ += v;
    sumOfSquares_ += v * v;
}

void measStats::setUnits(int exponent) {
    exponent_ = exponent;
    scaled_ = true;
    // 2^-exponent is a double for exponents from -1023 up.
    down_ = exponent >= -1023 ? std::ldexp(1.0, -exponent) : 0.0;
    limit_ = down_ != 0.0 ? std::ldexp(1.0, exponent + 1) : 0.0;
}

void measStats::results(double* mean, double* stdev, double* min, double* max,
                        int32_t* count) const {
    const uint32_t summed = count_ - infinite_;
    const double m = summed == 0 ? 0.0 : sum_ / static_cast<double>(summed);
    const double v = sumOfSquares_ - sum_ * m;
    *mean = std::ldexp(m, exponent_);
    *stdev = v <= 0 || summed < 2
                 ? 0.0
                 : std::ldexp(std::sqrt(v / static_cast<double>(summed - 1)), exponent_);
    // Without a value that is not a NaN, the largest finite doubles.
    const bool none = minimum_ > maximum_;
    *min = none ? std::numeric_limits<double>::max() : minimum_;
    *max = none ? -std::numeric_limits<double>::max() : maximum_;
    *count = static_cast<int32_t>(count_);
}

void measStats::reset() {
    count_ = 0;
    infinite_ = 0;
    exponent_ = 0;
    scaled_ = false;
    down_ = 1.0;
    limit_ = 0.0;
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    minimum_ = std::numeric_limits<double>::infinity();
    maximum_ = -std::numeric_limits<double>::infinity();
}
