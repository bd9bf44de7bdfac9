#include "MagnitudeLevels.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <new>

#include "PowerOfTwo.h"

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

// Whether every sample of the lowest level (exponent bins up to lowTop)
// lies below 2^-log2 of the largest magnitude of the level above (bins
// highBottom .. highTop): from the exponents where they decide it, else
// from the samples.
bool lowestLiesBelowJoin(const double* x, long nx, int lowTop, int highTop, int log2) {
    if (lowTop + 1 <= highTop - log2) return true;
    if (lowTop >= highTop + 1 - log2) return false;
    double low = 0.0, high = 0.0;
    for (long i = 0; i < nx; ++i) {
        const int b = binOf(x[i]);
        if (b < 0) continue;
        const double m = std::fabs(x[i]);
        if (b <= lowTop)
            low = std::max(low, m);
        else if (b <= highTop)
            high = std::max(high, m);
    }
    return low < std::ldexp(high, -log2);
}

// A look at a sample (its magnitude against a limit) in steps of the direct sum.
constexpr double kLookCost = 0.25;

// Whether x is a sample other than 0 with |x| below the positive finite
// limit whose bits, shifted left by one, are limitBits: the magnitudes of
// doubles order as their bits (the sign shifted out), 0 wraps to the top.
bool below(double x, std::uint64_t limitBits) {
    return (std::bit_cast<std::uint64_t>(x) << 1) - 1 < limitBits - 1;
}

// The indices of the first `room` samples below limit (below) into out;
// their count. The record is scanned in chunks without branches, each chunk
// that holds such a sample again one by one: the samples sought are few.
long collectBelow(const double* x, long nx, double limit, long* out, long room) {
    constexpr long kChunk = 32;
    const std::uint64_t limitBits = std::bit_cast<std::uint64_t>(limit) << 1;
    long n = 0;
    long i = 0;
    for (; i + kChunk <= nx && n < room; i += kChunk) {
        bool hit = false;
        for (long k = 0; k < kChunk; ++k) hit |= below(x[i + k], limitBits);
        if (!hit) continue;
        for (long k = 0; k < kChunk && n < room; ++k)
            if (below(x[i + k], limitBits)) out[n++] = i + k;
    }
    for (; i < nx && n < room; ++i)
        if (below(x[i], limitBits)) out[n++] = i;
    return n;
}

}  // namespace

long MagnitudeLevels::soleReach(const double* x, long nx, long nh, double limit, long i, long& from,
                                long& to) noexcept {
    long looked = 0;
    long before = i - nh;  // the last larger sample before i within reach
    for (long p = i - 1; p > i - nh && p >= 0; --p, ++looked)
        if (!(std::fabs(x[p]) < limit)) {
            before = p;
            break;
        }
    long after = i + nh;  // the first larger sample after i within reach
    for (long q = i + 1; q < i + nh && q < nx; ++q, ++looked)
        if (!(std::fabs(x[q]) < limit)) {
            after = q;
            break;
        }
    from = std::max(i, before + nh);
    to = std::min(i + nh - 1, after - 1);
    return looked;
}

MagnitudeLevels::MagnitudeLevels(const double* x, long nx, long nh, double budget) noexcept {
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
    // The level of each exponent, from the lowest; a gap starts the next.
    short level[kExponents];
    int previous = -kGapLog2 - 1;
    int top = -1;
    for (int b = 0; b < kExponents; ++b) {
        level[b] = 0;
        if (bins[b] == 0) continue;
        if (count_ == 0 || b - previous >= kGapLog2) ++count_;
        level[b] = static_cast<short>(count_ - 1);
        if (count_ == 1) top = b;
        previous = b;
    }
    // A few samples far below the level above join it.
    if (count_ >= 2 && nh > 0) {
        int aboveTop = top + 1;
        for (int b = top + 1; b < kExponents; ++b)
            if (bins[b] != 0 && level[b] == 1) aboveTop = b;
        long lowest = 0;
        for (int b = 0; b <= top; ++b) lowest += bins[b];
        if (static_cast<double>(lowest) <= budget &&
            lowestLiesBelowJoin(x, nx, top, aboveTop, kJoinLog2) && join(x, nx, nh, top, lowest, budget)) {
            for (int b = top + 1; b < kExponents; ++b)
                if (bins[b] != 0) --level[b];
            top = aboveTop;
            --count_;
        }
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
    for (int b = 0; b < kExponents; ++b)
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

namespace measMath {

bool MagnitudeLevels::join(const double* x, long nx, long nh, int lowTop, long lowest,
                           double budget) noexcept {
    const double limit = std::ldexp(1.0, lowTop - 1074 + 1);
    std::unique_ptr<long[]> joined(new (std::nothrow) long[static_cast<std::size_t>(lowest)]);
    if (!joined) return false;
    const long n = collectBelow(x, nx, limit, joined.get(), lowest);
    // The direct sums at the outputs the joined samples alone reach, a step
    // a sample, and the looks that find those outputs.
    double steps = 0.0;
    const auto mostLooked = static_cast<long>(std::min(budget / kLookCost, 0x1p62));
    const long looked = forEachSoleOutput(x, nx, nh, limit, joined.get(), n, mostLooked,
                                          [&](long, long first, long end) {
                                              steps += static_cast<double>(end - first);
                                              return steps <= budget;
                                          });
    steps += kLookCost * static_cast<double>(looked);
    if (steps > budget) return false;
    joined_ = std::move(joined);
    joinedCount_ = n;
    joinedLimit_ = limit;
    return true;
}

}  // namespace measMath
