// The samples of a record that the long filters' transforms leave out: the
// non-finite ones and those far above the rest of the record. A transform
// spreads its rounding over every output of a block in proportion to the
// block's largest sample, and a non-finite sample makes the whole block
// non-finite; the left-out samples' contributions are added one by one.
#pragma once

#include <memory>

namespace measMath {

class OutlyingSamples {
  public:
    // A sample is outlying when it is at least 2^kRatioLog2 times the
    // power of two above the (limit + 1)-th largest finite magnitude of the
    // record (the smallest one when the record has no more than limit finite
    // samples): so at most limit finite samples are outlying, and a record
    // with more samples that large has them as its level.
    static constexpr int kRatioLog2 = 8;

    // Classifies the nx samples of x; limit is the most finite samples that
    // may be set apart (at least 1). The non-finite samples are listed too
    // when there are no more than limit of them.
    OutlyingSamples(const double* x, long nx, long limit) noexcept;
    OutlyingSamples(const OutlyingSamples&) = delete;
    OutlyingSamples& operator=(const OutlyingSamples&) = delete;

    // False when the list could not be allocated.
    bool ok() const noexcept { return ok_; }
    // The IEEE exponent field (the 11 bits above the fraction, 2047 for inf
    // and NaN) at and above which a sample is left out of the transforms.
    unsigned outlyingField() const noexcept { return outlyingField_; }
    // e such that the largest kept sample times 2^-e lies in [1, 2) (below
    // 1 when it is subnormal or 0), or 0 when it is within 2^256 of 1 either
    // way (the transforms need no scaling).
    int keptExponent() const noexcept { return keptExponent_; }
    // The outlying samples' indices in ascending order (the non-finite ones
    // among them when nonFiniteListed()).
    const long* indices() const noexcept { return indices_.get(); }
    long count() const noexcept { return count_; }
    long nonFiniteCount() const noexcept { return nonFinite_; }
    bool nonFiniteListed() const noexcept { return nonFiniteListed_; }

  private:
    unsigned outlyingField_ = 2047;
    int keptExponent_ = 0;
    std::unique_ptr<long[]> indices_;
    long count_ = 0;
    long nonFinite_ = 0;
    bool nonFiniteListed_ = true;
    bool ok_ = true;
};

}  // namespace measMath
