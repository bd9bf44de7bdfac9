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

double measPolyInterpolate::outputIncrement(uint32_t n, double increment) {
    // As compute lays the values out, from a first x of 0.
    const double half = 0.5 * (static_cast<double>(static_cast<uint32_t>(
                                   settings().polynomialInterpolationOrder)) -
                               1);
    const double d = n * settings().interpolationSamplingFactor;
    return ((n - 1 - half) * increment - half * increment) / (d - 1);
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
    constexpr long kBatch = measMath::EquispacedInterpolator::kBatch;
    uint64_t starts[kBatch];
    double positions[kBatch];
    double again[kBatch];
    double* out = result().data;
    const uint64_t points = e + 1;
    uint64_t s = 0;
    double u = first;
    // Where window s starts, and the position past which a value is nearer
    // the centre of window s + 1; they change only with s.
    double origin = 0.0;
    double bound = 0.0;
    const auto placeWindow = [&] {
        origin = static_cast<double>(s) * increment + firstX;
        bound = firstX + (static_cast<double>(s) + 0.5 * static_cast<double>(points)) * increment;
    };
    placeWindow();
    // The windows and positions of the next batch of values; its size.
    const auto nextBatch = [&](uint32_t i) {
        const long batch = static_cast<long>(std::min<uint64_t>(kBatch, count - i));
        for (long b = 0; b < batch; ++b) {
            starts[b] = s;
            positions[b] = (u - origin) / increment;
            u += step;
            // The next value's window is the one centred nearest to it.
            while (u > bound && s + e < n - 1) {
                s += 1;
                placeWindow();
            }
        }
        return batch;
    };
    // A record whose every magnitude lies below 2^-256 is interpolated from
    // its samples brought near 1 (the products of long windows would fall
    // below the normal doubles). Beside samples above 2^256 the plain values
    // stand where they are finite; a value the plain evaluation lost to an
    // overflow is evaluated again from the samples brought near 1. So a
    // value whose window holds no extreme sample is the plain one, bit for bit.
    //
    // The largest magnitude is read a block at a time just ahead of the
    // windows, while those samples are on their way to the evaluation. Once
    // it reaches 2^-256 the record is not one of tiny magnitudes, and every
    // value starts as the plain one; a window of zeros only gives the same
    // values at every scale. Only a record whose first samples that are not
    // zero are tiny (or NaN) reads the rest at once and decides before it
    // goes on.
    constexpr uint32_t kAhead = 1024;
    double largest = 0.0;
    uint32_t read = 0;
    const auto readTo = [&](uint64_t end) {
        const uint32_t to = static_cast<uint32_t>(std::min<uint64_t>(n, end));
        const double m = measScale::largestMagnitude(x + read, to - read);
        largest = m > largest ? m : largest;
        read = to;
    };
    bool zeros = true;  // every sample read is ±0
    uint32_t i = 0;
    long batch = 0;
    for (; i < count; i += kBatch) {
        batch = nextBatch(i);
        const uint64_t end = starts[batch - 1] + points;
        if (end > read) {
            if (!zeros) {
                readTo(end + kAhead);
            } else {
                while (read < end && x[read] == 0.0) ++read;
                if (read < end) {
                    zeros = false;
                    readTo(end + kAhead);
                    if (!(largest >= measScale::kSmallMagnitude)) break;
                }
            }
        }
        interpolator.evaluate(x, starts, positions, batch, out + i);
    }
    readTo(n);
    const measScale::RecordScale scale = measScale::RecordScale::forExtremeMagnitude(largest);
    const bool small = scale.scales() && !(largest > measScale::kLargeMagnitude);
    if (i >= count && (!scale.scales() || small)) return 1.0;
    if (i >= count) {
        // Beside samples above 2^256, the batches are evaluated again only
        // if a value was lost.
        bool lost = false;
        for (uint32_t k = 0; k < count; ++k) lost |= !std::isfinite(out[k]);
        if (!lost) return 1.0;
    }
    std::unique_ptr<double[]> scaled;
    if (scale.scales()) {
        scaled.reset(new (std::nothrow) double[n]);
        if (!scaled) return fail(kOutOfMemory);
        for (uint32_t k = 0; k < n; ++k) scaled[k] = scale.down(x[k]);
    }
    // Values evaluated again from the samples brought near 1 where the
    // plain ones of the batch at i were lost.
    const auto recover = [&](uint32_t at) {
        double* values = out + at;
        bool lost = false;
        for (long b = 0; b < batch; ++b) lost = lost || !std::isfinite(values[b]);
        if (!lost) return;
        interpolator.evaluate(scaled.get(), starts, positions, batch, again);
        for (long b = 0; b < batch; ++b)
            if (!std::isfinite(values[b])) values[b] = scale.up(again[b]);
    };
    if (i >= count) {
        // Beside samples above 2^256: every batch again, in the same order.
        s = 0;
        u = first;
        placeWindow();
        for (i = 0; i < count; i += kBatch) {
            batch = nextBatch(i);
            recover(i);
        }
        return 1.0;
    }
    // The batch at i is the first whose windows hold a sample other than
    // zero; it and those after it take the record's scale.
    const double* samples = small ? scaled.get() : x;
    for (;;) {
        double* values = out + i;
        interpolator.evaluate(samples, starts, positions, batch, values);
        if (small)
            scale.scaleUp(values, static_cast<uint32_t>(batch));
        else if (scale.scales())
            recover(i);
        i += kBatch;
        if (i >= count) break;
        batch = nextBatch(i);
    }
    return 1.0;
}
