#include "measPolyInterpolate.h"

#include <algorithm>
#include <cmath>

#include "EquispacedInterpolator.h"
#include "MeasStatus.h"
#include "RecordScale.h"
#include "measContext.h"
#include "vuscope3710Attributes.h"

using namespace measLibStatus;

uint32_t measPolyInterpolate::outputLength(uint32_t n) {
    const double d = std::trunc(n * settings().interpolationSamplingFactor);
    if (!(d > 0)) return 0;
    if (d > VUSCOPE_VAL_MEAS_INTERPOLATION_RESULT_LENGTH_MAX) {
        fail(kResultTooLong);
        return 0;
    }
    return static_cast<uint32_t>(d);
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
    const uint32_t length = outputLength(n);
    const uint32_t count = startResult(length, first, step);
    if (status() != 0 || count == 0) return 1.0;
    measMath::EquispacedInterpolator interpolator(static_cast<long>(e + 1));
    if (!interpolator.ok()) return fail(kOutOfMemory);
    // A record at either end of the range is interpolated at a scale near 1:
    // the products of long windows would fall below the normal doubles.
    const measScale::RecordScale scale =
        measScale::RecordScale::forExtremeMagnitude(measScale::largestMagnitude(x, n));
    constexpr long kBatch = measMath::EquispacedInterpolator::kBatch;
    uint64_t starts[kBatch];
    double positions[kBatch];
    double* out = result().data;
    const uint64_t points = e + 1;
    uint64_t s = 0;
    double u = first;
    for (uint32_t i = 0; i < count; i += kBatch) {
        const long batch = static_cast<long>(std::min<uint64_t>(kBatch, count - i));
        for (long b = 0; b < batch; ++b) {
            starts[b] = s;
            positions[b] = (u - (static_cast<double>(s) * increment + firstX)) / increment;
            u += step;
            // The next value's window is the one centred nearest to it.
            while (u > firstX + (static_cast<double>(s) + 0.5 * static_cast<double>(points)) * increment &&
                   s + e < n - 1)
                s += 1;
        }
        interpolator.evaluate(x, starts, positions, batch, out + i, scale.downFactor(), scale.upFactor());
    }
    return 1.0;
}
