#include "measArrayAverage.h"

#include <algorithm>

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
    for (uint32_t i = 0; i < count; ++i) array.data[i] += (x[i] - array.data[i]) / (k + 1);
    return k + 1;
}
