// The samples of a record by level of magnitude, for the long filters'
// transforms: a transform spreads its rounding over every output of a block
// in proportion to the block's largest sample, so samples far above the
// rest of the record are transformed apart from it and added only where
// they reach, and a non-finite sample (which makes a whole block
// non-finite) is never transformed.
#pragma once

#include <memory>

namespace measMath {

class TinySampleJoin;

class MagnitudeLevels {
  public:
    // A level is a run of binary exponents (floor(log2 |x|)) of the finite
    // samples other than 0 in which no two exponents that follow each other
    // lie kGapLog2 or more apart: a sample at least 2^8 times the largest
    // magnitude of all below it thus starts a level of its own.
    static constexpr int kGapLog2 = 8;

    // Classifies the nx samples of x. Given a join, the same pass over the
    // record gathers the extremes of its chunks for it
    // (TinySampleJoin::chunkMagnitudes), the lower of two levels is offered
    // to it (TinySampleJoin::consider) and, when it takes it, counted with
    // the level above.
    MagnitudeLevels(const double* x, long nx, TinySampleJoin* join = nullptr) noexcept;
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
    const long* nonFinite() const noexcept { return indices(count_); }

  private:
    static constexpr int kExponents = 1023 + 1074 + 1;

    int count_ = 0;
    int lowestTop_ = 0;
    double lowestLimit_ = 0.0;
    long zeroCount_ = 0;
    std::unique_ptr<long[]> indices_;
    // starts_[l] .. starts_[l + 1]: the indices of level l (1 to count_,
    // the non-finite ones last); starts_[1] is 0.
    std::unique_ptr<long[]> starts_;
    bool ok_ = true;
};

}  // namespace measMath
