#include "measPolyInterpolate.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "MeasStatus.h"
#include "PolyInterpolate.h"
#include "measContext.h"

using namespace measLibStatus;

uint32_t measPolyInterpolate::outputLength(uint32_t n) {
    const double d = std::trunc(n * settings().interpolationSamplingFactor);
    if (!(d > 0)) return 0;
    return d >= std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max()
                                                     : static_cast<uint32_t>(d);
}

double measPolyInterpolate::compute(const double* x, uint32_t n, double increment, double firstX) {
    const uint64_t e = static_cast<uint32_t>(settings().polynomialInterpolationOrder);
    const double d = n * settings().interpolationSamplingFactor;
    const double half = 0.5 * (static_cast<double>(e) - 1);
    const double first = firstX + half * increment;
    const double last = firstX + (n - 1 - half) * increment;
    if (e >= n || !(first < last)) {
        startResult(0, firstX, increment);
        return fail(kInterpolationRangeEmpty);
    }
    const double step = (last - first) / (d - 1);
    const uint32_t count = startResult(outputLength(n), first, step);
    if (count == 0) return 1.0;
    // Abscissae and the interpolation's two work arrays in one scratch.
    const uint64_t points = e + 1;
    std::unique_ptr<double[]> scratch(new (std::nothrow) double[3 * points]);
    if (!scratch) return fail(kOutOfMemory);
    double* abscissae = scratch.get();
    double* out = result().data;
    uint64_t s = 0;
    double u = first;
    for (uint32_t i = 0; i < count; ++i) {
        for (uint64_t k = 0; k < points; ++k) abscissae[k] = static_cast<double>(s + k) * increment + firstX;
        double dy = 0;
        const long kernel = measMath::polyInterpolateWith(abscissae, x + s, static_cast<long>(points), u, &out[i],
                                                          &dy, abscissae + points, abscissae + 2 * points);
        if (kernel != 0) return fail(kOutOfMemory);
        u += step;
        while (u > firstX + (static_cast<double>(s) + 0.5 * static_cast<double>(points)) * increment &&
               s + e < n - 1)
            s += 1;
    }
    return 1.0;
}
