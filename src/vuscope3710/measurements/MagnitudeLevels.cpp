#include "MagnitudeLevels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>

#include "ChunkMagnitudes.h"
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

// The exponent fields of the normal doubles (1 .. 2046) fall at bins
// field + kFieldOffset; field 0 (0 and the subnormals) at kFieldOffset,
// the bin of the largest subnormal exponent, until they are told apart,
// and field 2047 (the non-finite values) at kFieldOffset + 2047.
constexpr int kFieldOffset = 1074 - 1023;

// The first of bins[from ..] other than 0 (8 at a time first), else end.
int firstCounted(const long* bins, int from, int end) {
    while (from + 8 <= end && (bins[from] | bins[from + 1] | bins[from + 2] | bins[from + 3] | bins[from + 4] |
                               bins[from + 5] | bins[from + 6] | bins[from + 7]) == 0)
        from += 8;
    while (from < end && bins[from] == 0) ++from;
    return from;
}

// The last of bins[.. last] other than 0 (8 at a time first), else from - 1.
int lastCounted(const long* bins, int from, int last) {
    while (last - 8 >= from - 1 && (bins[last] | bins[last - 1] | bins[last - 2] | bins[last - 3] | bins[last - 4] |
                                    bins[last - 5] | bins[last - 6] | bins[last - 7]) == 0)
        last -= 8;
    while (last >= from && bins[last] == 0) --last;
    return last;
}

// Counts the samples first .. end by the exponent field of their
// magnitude (ChunkMagnitudes::magnitudeOf) and the zeros, with no branch;
// with kExtremes, also their largest magnitude and their smallest other
// than 0, less one, and where it lies.
template <bool kExtremes>
void countFields(const double* x, long first, long end, long* fields, long& zeros, std::uint64_t& largest,
                 std::uint64_t& smallestLessOne, long& smallestAt) {
    for (long i = first; i < end; ++i) {
        const std::uint64_t magnitude = ChunkMagnitudes::magnitudeOf(x[i]);
        ++fields[magnitude >> 53];
        zeros += magnitude == 0 ? 1 : 0;
        if constexpr (kExtremes) {
            largest = std::max(largest, magnitude);
            const std::uint64_t lessOne = magnitude - 1;
            smallestAt = lessOne < smallestLessOne ? i : smallestAt;
            smallestLessOne = std::min(smallestLessOne, lessOne);
        }
    }
}

}  // namespace

MagnitudeLevels::MagnitudeLevels(const double* x, long nx, TinySampleJoin* join) noexcept {
    // Samples by exponent field: one pass, no sorting; with a join, each
    // chunk's extremes for it in the same pass.
    long bins[kExponents + 1] = {};
    long* fields = bins + kFieldOffset;
    long zeros = 0;
    std::uint64_t largest = 0, smallestLessOne = 0;
    long smallestAt = 0;
    if (ChunkMagnitudes* chunks = join != nullptr ? join->chunkMagnitudes() : nullptr) {
        const long chunk = chunks->chunk();
        for (long c = 0; c < chunks->count(); ++c) {
            largest = 0;
            smallestLessOne = UINT64_MAX;
            countFields<true>(x, c * chunk, std::min(nx, (c + 1) * chunk), fields, zeros, largest, smallestLessOne,
                              smallestAt);
            chunks->set(c, largest, smallestLessOne, smallestAt);
        }
    } else {
        countFields<false>(x, 0, nx, fields, zeros, largest, smallestLessOne, smallestAt);
    }
    const long nonFinite = fields[2047];
    const long subnormals = fields[0] - zeros;
    fields[0] = 0;
    zeroCount_ = zeros;
    // Field 0 holds the subnormals too: their exponents from their bits (rare).
    if (subnormals > 0)
        for (long i = 0; i < nx; ++i)
            if (const double v = x[i]; v != 0.0 && std::fabs(v) < 0x1p-1022) ++bins[binaryExponent(v) + 1074];
    // The exponents present lie within lowest .. highest: the loops below
    // look at those alone (a record spans a few dozen as a rule).
    const int lowest = firstCounted(bins, 0, kExponents);
    const int highest = lastCounted(bins, lowest, kExponents - 1);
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
