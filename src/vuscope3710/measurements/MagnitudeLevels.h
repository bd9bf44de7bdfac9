// The samples of a record by level of magnitude, for the long filters'
// transforms: a transform spreads its rounding over every output of a block
// in proportion to the block's largest sample, so samples far above the
// rest of the record are transformed apart from it and added only where
// they reach, and a non-finite sample (which makes a whole block
// non-finite) is never transformed.
#pragma once

#include <algorithm>
#include <memory>

namespace measMath {

class MagnitudeLevels {
  public:
    // A level is a run of binary exponents (floor(log2 |x|)) of the finite
    // samples other than 0 in which no two exponents that follow each other
    // lie kGapLog2 or more apart: a sample at least 2^8 times the largest
    // magnitude of all below it thus starts a level of its own.
    static constexpr int kGapLog2 = 8;

    // The samples of a lowest level that joins the level above lie below
    // 2^-kJoinLog2 of that level's largest magnitude: at an output that
    // level reaches, their terms lie below the rounding of its transform.
    static constexpr int kJoinLog2 = 48;

    // Classifies the nx samples of x. For a filter of nh taps, a lowest level
    // whose samples all lie below 2^-kJoinLog2 of the largest magnitude of
    // the level above joins that level when the direct sums at the outputs
    // that its samples alone reach (soleReach), with the looks that find
    // those outputs, take at most budget steps of the direct sum.
    MagnitudeLevels(const double* x, long nx, long nh = 0, double budget = 0.0) noexcept;
    MagnitudeLevels(const MagnitudeLevels&) = delete;
    MagnitudeLevels& operator=(const MagnitudeLevels&) = delete;

    // False when the lists could not be allocated.
    bool ok() const noexcept { return ok_; }
    // The levels, lowest first (0 when every sample is 0 or non-finite).
    int count() const noexcept { return count_; }
    // The largest binary exponent of the lowest level (0 without levels).
    int lowestTop() const noexcept { return lowestTop_; }
    // The samples of the lowest level and the zeros are those with |x|
    // below this limit (a NaN is not).
    double lowestLimit() const noexcept { return lowestLimit_; }
    // The indices of the samples of level l (1 <= l < count()), or of the
    // non-finite samples (l == count()), in ascending order.
    const long* indices(int l) const noexcept { return indices_.get() + starts_[l]; }
    long size(int l) const noexcept { return starts_[l + 1] - starts_[l]; }
    long nonFiniteCount() const noexcept { return size(count_); }
    // The samples that are 0 (of either sign).
    long zeroCount() const noexcept { return zeroCount_; }
    // The samples of a lowest level joined to the one above, in ascending
    // order (none without a join): those other than 0 with |x| below joinedLimit().
    long joinedCount() const noexcept { return joinedCount_; }
    const long* joined() const noexcept { return joined_.get(); }
    double joinedLimit() const noexcept { return joinedLimit_; }

    // Calls visit(k, first, end) for each output k (ascending) that the
    // samples listed in joined (n of them, ascending, those other than 0
    // with |x| below limit) reach and no larger or non-finite sample does,
    // joined[first .. end) those that reach it, for nh taps; returns the
    // count of samples looked at to find those outputs (at most 2 nh a
    // listed sample). Stops early when visit returns false or more than
    // mostLooked samples have been looked at.
    template <typename Visit>
    static long forEachSoleOutput(const double* x, long nx, long nh, double limit, const long* joined,
                                  long n, long mostLooked, Visit&& visit) noexcept {
        long looked = 0;
        long first = 0, end = 0;
        long done = -1;  // the outputs up to here are visited
        for (long g = 0; g < n && looked <= mostLooked; ++g) {
            long from = 0, to = -1;
            looked += soleReach(x, nx, nh, limit, joined[g], from, to);
            for (long k = std::max(from, done + 1); k <= to; ++k) {
                while (end < n && joined[end] <= k) ++end;
                while (first < end && joined[first] <= k - nh) ++first;
                if (!visit(k, first, end)) return looked;
                done = k;
            }
        }
        return looked;
    }
    const long* nonFinite() const noexcept { return indices(count_); }

  private:
    static constexpr int kExponents = 1023 + 1074 + 1;

    // The outputs from .. to (none when from > to) that joined sample i
    // reaches and no larger or non-finite sample does; the samples looked at.
    static long soleReach(const double* x, long nx, long nh, double limit, long i, long& from,
                          long& to) noexcept;

    // Takes the lowest level's samples (exponent bins up to lowTop, lowest
    // of them) as joined when their sole reach's direct sums fit budget.
    bool join(const double* x, long nx, long nh, int lowTop, long lowest, double budget) noexcept;

    int count_ = 0;
    int lowestTop_ = 0;
    double lowestLimit_ = 0.0;
    long zeroCount_ = 0;
    long joinedCount_ = 0;
    double joinedLimit_ = 0.0;
    std::unique_ptr<long[]> joined_;
    std::unique_ptr<long[]> indices_;
    // starts_[l] .. starts_[l + 1]: the indices of level l (1 to count_,
    // the non-finite ones last); starts_[1] is 0.
    std::unique_ptr<long[]> starts_;
    bool ok_ = true;
};

}  // namespace measMath
