#include "measArrayAverage.h"

#include <algorithm>
#include <cmath>

#include "MeasStatus.h"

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
    for (uint32_t i = 0; i < count; ++i) {
        const double a = array.data[i];
        const double d = x[i] - a;
        // A difference beyond the range is taken in halves.
        array.data[i] = std::isfinite(d) ? a + d / (k + 1) : a + (0.5 * x[i] - 0.5 * a) / (0.5 * (k + 1));
    }
    return k + 1;
}
