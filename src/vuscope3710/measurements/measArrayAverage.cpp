#include "measArrayAverage.h"

#include <algorithm>
#include <cmath>

#include "MeasStatus.h"
#include "NonFiniteBit.h"

namespace {

// The average is updated a block at a time into a scratch block, which
// replaces the block when every difference was finite; the loop vectorises.
constexpr uint32_t kBlock = 256;

// next[i] := a[i] + (x[i] − a[i]) / waveforms over a block; whether every
// difference was finite.
bool updatedBlock(double* __restrict next, const double* __restrict a, const double* __restrict x,
                  double waveforms) {
    uint64_t nonFinite = 0;
    for (uint32_t i = 0; i < kBlock; ++i) {
        const double d = x[i] - a[i];
        nonFinite |= measMath::nonFiniteBit(d);
        next[i] = a[i] + d / waveforms;
    }
    return nonFinite == 0;
}

// a[i] += (x[i] − a[i]) / (k + 1) for any n samples, after k waveforms; a
// difference beyond the range is taken in halves.
void addCarefully(double* a, const double* x, uint32_t n, double k) {
    for (uint32_t i = 0; i < n; ++i) {
        const double d = x[i] - a[i];
        a[i] = std::isfinite(d) ? a[i] + d / (k + 1) : a[i] + (0.5 * x[i] - 0.5 * a[i]) / (0.5 * (k + 1));
    }
}

}  // namespace

uint32_t measArrayAverage::outputLength(uint32_t n) { return value != 0 ? array.count : n; }

void measArrayAverage::resetStats() {
    baseArrayMeas::resetStats();
    value = 0.0;
    computed = false;
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    const double k = value;
    if (k == 0) {
        if (array.allocate(n) != 0) {
            fail(measLibStatus::kOutOfMemory);
            return k;  // nothing averaged
        }
        array.count = n;
        array.firstX = firstX;
        array.increment = increment;
        std::fill_n(array.data, n, 0.0);
    }
    const uint32_t count = std::min(n, array.count);
    double* a = array.data;
    uint32_t i = 0;
    alignas(64) double next[kBlock];
    for (; i + kBlock <= count; i += kBlock) {
        if (updatedBlock(next, a + i, x + i, k + 1))
            std::copy_n(next, kBlock, a + i);
        else
            addCarefully(a + i, x + i, kBlock, k);
    }
    addCarefully(a + i, x + i, count - i, k);
    return k + 1;
}
