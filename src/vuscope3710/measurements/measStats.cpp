#include "measStats.h"

#include <cmath>
#include <limits>

void measStats::add(const double* x) {
    if (*x < minimum_) minimum_ = *x;
    if (*x > maximum_) maximum_ = *x;
    sum_ += *x;
    count_ += 1;
    sumOfSquares_ += *x * *x;
}

void measStats::results(double* mean, double* stdev, double* min, double* max, int32_t* count) const {
    const double m = count_ == 0 ? 0.0 : sum_ / static_cast<double>(count_);
    const double v = sumOfSquares_ - sum_ * m;
    *mean = m;
    *stdev = v <= 0 || count_ < 2 ? 0.0 : std::sqrt(v / static_cast<double>(count_ - 1));
    *min = minimum_;
    *max = maximum_;
    *count = static_cast<int32_t>(count_);
}

void measStats::reset() {
    count_ = 0;
    sum_ = 0.0;
    sumOfSquares_ = 0.0;
    minimum_ = std::numeric_limits<double>::max();
    maximum_ = -std::numeric_limits<double>::max();
}
