// The highest level of magnitude among the samples that reach each output of
// a convolution: what decides the scale at which the long filters' upper
// levels may be transformed for that output without spoiling its bound.
#pragma once

#include <cstdint>
#include <memory>

#include "MagnitudeLevels.h"

namespace measMath {

class OutputLevels {
  public:
    // The value of an output that a non-finite sample reaches: its value is
    // that sample's, whatever the finite samples add.
    static constexpr std::uint16_t kDecided = 0xFFFF;

    // Of the nx samples that levels classified, convolved with nh taps
    // (nx + nh - 1 outputs; x[i] reaches y[i .. i + nh - 1]).
    OutputLevels(const MagnitudeLevels& levels, long nx, long nh) noexcept;
    OutputLevels(const OutputLevels&) = delete;
    OutputLevels& operator=(const OutputLevels&) = delete;

    // False when the arrays could not be allocated.
    bool ok() const noexcept { return ok_; }
    // The highest level among the samples that reach output k (kDecided when
    // one of them is non-finite).
    std::uint16_t output(long k) const noexcept { return outputs_[k]; }

  private:
    bool ok_ = false;
    std::unique_ptr<std::uint16_t[]> outputs_;
};

}  // namespace measMath
