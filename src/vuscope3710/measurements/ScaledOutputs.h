// A convolution's outputs while their parts are added: each output in units
// of a power of two of its own, so that parts far apart in size, or beyond
// the range of doubles before they are summed, add without overflow, each
// output scaled back once at the end.
#pragma once

#include <cstdint>
#include <memory>

namespace measMath {

class ScaledOutputs {
  public:
    // The count values of y, in units of 2^unit each.
    ScaledOutputs(double* y, long count, int unit) noexcept;
    ScaledOutputs(const ScaledOutputs&) = delete;
    ScaledOutputs& operator=(const ScaledOutputs&) = delete;

    // False when the units could not be allocated.
    bool ok() const noexcept { return units_ != nullptr; }
    // y[first + k] += values[k] * 2^unit for k < n: an output takes the
    // larger unit of the two (the smaller part is rounded to it).
    void add(long first, const double* values, long n, int unit) noexcept;
    // Each output times its unit, rounded once: beyond the range of doubles,
    // the infinity of its sign.
    void finish() noexcept;

  private:
    double* y_;
    long count_;
    std::unique_ptr<std::int16_t[]> units_;
};

}  // namespace measMath
