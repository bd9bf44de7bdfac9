// A recursive filter as a chain of sections, and the response of such a
// chain to the samples of a record that lie beyond ±2^256, kept to its
// relative precision as it decays: the filters are linear, so a record
// with such samples is filtered plainly with them set to 0 and this
// response is added at its true scale.
#pragma once

#include <cfloat>
#include <memory>

#include "KernelStatus.h"
#include "RecordScale.h"

namespace measMath {

// y[i] = b0 x[i] + ... + b[width] x[i-width] + c1 y[i-1] + ... + c[width] y[i-width]
// (c[0] unused), width 1, 2 or 4.
struct IirSection {
    long width = 0;
    double b[5] = {};
    double c[5] = {};
};

// A design's sections in the order they run, then a gain on the last one's output.
struct IirChain {
    std::unique_ptr<IirSection[]> sections;
    long count = 0;
    double gain = 1.0;

    // Room for capacity sections (count 0); false when there is none.
    bool reserve(long capacity) noexcept;
    void add(long width, const double (&b)[5], const double (&c)[5]) noexcept;
};

// Whether |v| lies beyond 2^256 and v is finite: a sample that the plain
// filter takes as 0 and addExtremeResponse takes alone.
inline bool beyondPlainRange(double v) noexcept {
    const double a = v < 0 ? -v : v;
    return a > measScale::kLargeMagnitude && a <= DBL_MAX;
}

// Adds to y[i], i < n, the response of chain (from rest) to the samples
// x[j] that are beyondPlainRange, the others taken as 0. The response runs
// with its state brought near 1 by a power of two whenever it falls low
// and that exponent kept beside it, and each value is added at its true
// scale (±inf beyond the range): where it lies below half an ulp of y[i],
// y[i] stays as it is, and where it is exactly 0, y[i] is not touched.
// kAllocationFailed when the state finds no room.
long addExtremeResponse(const IirChain& chain, const double* x, long n, double* y) noexcept;

}  // namespace measMath
