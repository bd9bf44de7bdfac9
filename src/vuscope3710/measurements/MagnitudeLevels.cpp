#include "MagnitudeLevels.h"

#include <cmath>
#include <new>

#include "PowerOfTwo.h"
#include "TinySampleJoin.h"

namespace measMath {
namespace {

constexpr int kZero = -1;
constexpr int kNonFinite = -2;

// The bin of a sample: its binary exponent + 1074, or kZero, or kNonFinite.
int binOf(double v) {
    if (!std::isfinite(v)) return kNonFinite;
    if (v == 0.0) return kZero;
    return binaryExponent(v) + 1074;
}

}  // namespace

MagnitudeLevels::MagnitudeLevels(const double* x, long nx, TinySampleJoin* join) noexcept {
    // Samples by binary exponent: one pass, no sorting.
    long bins[kExponents] = {};
    long nonFinite = 0;
    for (long i = 0; i < nx; ++i) {
        const int b = binOf(x[i]);
        if (b >= 0)
            ++bins[b];
        else if (b == kNonFinite)
            ++nonFinite;
        else
            ++zeroCount_;
    }
    // The exponents present lie within lowest .. highest: the loops below
    // look at those alone (a record spans a few dozen as a rule).
    int lowest = 0;
    while (lowest < kExponents && bins[lowest] == 0) ++lowest;
    int highest = kExponents - 1;
    while (highest > lowest && bins[highest] == 0) --highest;
    // The level of each exponent, from the lowest; a gap starts the next.
    short level[kExponents];
    int previous = -kGapLog2 - 1;
    int top = -1;
    int aboveTop = -1;  // the largest exponent of the second level
    long tiny = 0;      // the samples of the lowest level
    for (int b = lowest; b <= highest; ++b) {
        level[b] = 0;
        if (bins[b] == 0) continue;
        if (count_ == 0 || b - previous >= kGapLog2) ++count_;
        level[b] = static_cast<short>(count_ - 1);
        if (count_ == 1) {
            top = b;
            tiny += bins[b];
        } else if (count_ == 2) {
            aboveTop = b;
        }
        previous = b;
    }
    // A lowest level of a few tiny samples below a second, last one may join it.
    if (count_ == 2 && join != nullptr && join->consider(x, std::ldexp(1.0, top - 1074 + 1), top - 1074, tiny)) {
        for (int b = top + 1; b <= highest; ++b) level[b] = 0;
        top = aboveTop;
        count_ = 1;
    }
    lowestTop_ = top >= 0 ? top - 1074 : 0;
    lowestLimit_ = top >= 0 ? std::ldexp(1.0, lowestTop_ + 1) : 0x1p-1074;
    // The lists: levels 1 .. count_ - 1, then the non-finite samples (list count_).
    starts_.reset(new (std::nothrow) long[static_cast<std::size_t>(count_) + 2]);
    std::unique_ptr<long[]> next(new (std::nothrow) long[static_cast<std::size_t>(count_) + 1]);
    if (!starts_ || !next) {
        ok_ = false;
        return;
    }
    for (int l = 0; l <= count_ + 1; ++l) starts_[l] = 0;
    for (int b = lowest; b <= highest; ++b)
        if (level[b] > 0) starts_[level[b] + 1] += bins[b];
    starts_[count_ + 1] = nonFinite;
    for (int l = 0; l <= count_; ++l) {
        starts_[l + 1] += starts_[l];
        next[l] = starts_[l];
    }
    const long listed = starts_[count_ + 1];
    if (listed == 0) return;
    indices_.reset(new (std::nothrow) long[static_cast<std::size_t>(listed)]);
    if (!indices_) {
        ok_ = false;
        return;
    }
    for (long i = 0; i < nx; ++i) {
        if (std::fabs(x[i]) < lowestLimit_) continue;
        const int b = binOf(x[i]);
        indices_[next[b == kNonFinite ? count_ : level[b]]++] = i;
    }
}

}  // namespace measMath
