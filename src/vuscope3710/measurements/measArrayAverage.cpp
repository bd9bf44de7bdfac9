#include "measArrayAverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "MeasStatus.h"
#include "NonFiniteBit.h"
#include "measContext.h"

namespace {

// a[i] += (x[i] − a[i]) / waveforms for n samples, except where the
// difference is beyond the range: such a sample keeps its value (a zero may
// turn +0, which the non-finite x[i] it faces then outweighs). Whether every
// difference was finite. The loop vectorises.
bool addPlainly(double* a, const double* x, uint32_t n, double waveforms) {
    uint64_t marks = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double d = x[i] - a[i];
        const uint64_t mark = measMath::nonFiniteMark(d);
        marks |= mark;
        // All ones where d is finite, zero where it is not: the step then is +0.
        const uint64_t keep = (mark >> 63) - 1;
        a[i] += std::bit_cast<double>(std::bit_cast<uint64_t>(d / waveforms) & keep);
    }
    return !measMath::anyNonFinite(marks);
}

// After addPlainly: a[i] += (x[i] − a[i]) / waveforms taken in halves where
// the difference is beyond the range. A sample addPlainly moved lies between
// its former value and x[i], so its difference stays finite and it is left.
void addInHalves(double* a, const double* x, uint32_t n, double waveforms) {
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i] - a[i])) a[i] += (0.5 * x[i] - 0.5 * a[i]) / (0.5 * waveforms);
}

}  // namespace

uint32_t measArrayAverage::outputLength(uint32_t n) { return value != 0 ? array.count : n; }

double measArrayAverage::outputIncrement(uint32_t, double increment) {
    return value != 0 ? array.increment : increment;
}

void measArrayAverage::resetStats() {
    baseArrayMeas::resetStats();
    value = 0.0;
    computed = false;
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    const double k = value;
    if (k != 0 && addedGeneration_ == context->waveformGeneration) return k;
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
    addedGeneration_ = context->waveformGeneration;
    const uint32_t count = std::min(n, array.count);
    if (!addPlainly(array.data, x, count, k + 1)) addInHalves(array.data, x, count, k + 1);
    return k + 1;
}
