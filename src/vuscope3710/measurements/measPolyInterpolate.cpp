#include "measPolyInterpolate.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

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

int32_t measPolyInterpolate::recordRefusal(uint32_t n) {
    const uint64_t e = static_cast<uint32_t>(settings().polynomialInterpolationOrder);
    return e >= n ? kInterpolationRangeEmpty : kSuccess;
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
    // A record whose every magnitude lies below 2^-256 is interpolated from
    // its samples brought near 1 (the products of long windows would fall
    // below the normal doubles). Beside samples above 2^256 the plain values
    // stand where they are finite; a value the plain evaluation lost to an
    // overflow is evaluated again from the samples brought near 1. So a
    // value whose window holds no extreme sample is the plain one, bit for bit.
    const double largest = measScale::largestMagnitude(x, n);
    const measScale::RecordScale scale = measScale::RecordScale::forExtremeMagnitude(largest);
    std::unique_ptr<double[]> scaled;
    if (scale.scales()) {
        scaled.reset(new (std::nothrow) double[n]);
        if (!scaled) return fail(kOutOfMemory);
        for (uint32_t i = 0; i < n; ++i) scaled[i] = scale.down(x[i]);
    }
    const bool small = scale.scales() && !(largest > measScale::kLargeMagnitude);
    const double* samples = small ? scaled.get() : x;
    constexpr long kBatch = measMath::EquispacedInterpolator::kBatch;
    uint64_t starts[kBatch];
    double positions[kBatch];
    double again[kBatch];
    double* out = result().data;
    const uint64_t points = e + 1;
    uint64_t s = 0;
    double u = first;
    // The windows and positions of the next batch of values; its size.
    const auto nextBatch = [&](uint32_t i) {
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
        return batch;
    };
    if (!scale.scales()) {
        for (uint32_t i = 0; i < count; i += kBatch) {
            const long batch = nextBatch(i);
            interpolator.evaluate(x, starts, positions, batch, out + i);
        }
        return 1.0;
    }
    for (uint32_t i = 0; i < count; i += kBatch) {
        const long batch = nextBatch(i);
        double* values = out + i;
        interpolator.evaluate(samples, starts, positions, batch, values);
        if (small) {
            scale.scaleUp(values, static_cast<uint32_t>(batch));
            continue;
        }
        bool lost = false;
        for (long b = 0; b < batch; ++b) lost = lost || !std::isfinite(values[b]);
        if (!lost) continue;
        interpolator.evaluate(scaled.get(), starts, positions, batch, again);
        for (long b = 0; b < batch; ++b)
            if (!std::isfinite(values[b])) values[b] = scale.up(again[b]);
    }
    return 1.0;
}
