/*
 * Derives times, widths, ratios and rates of a waveform from the points where it crosses given
 * levels. The measurements built on mid-level crossings take that level from dependency 22 and
 * pass the samples through one hysteresis detector, whose small array of crossings each caller
 * turns into its result; the transition time scans the samples for its own two levels instead.
 * Frequency, duty cycles, slew rate and phase read no samples but combine the values of other
 * measurements, fetched by key. A dependency's failure shows in the shared status, not in the
 * number it returns, so the status decides whether a result counts.
 */
#include "TimingMeasurements.h"

#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "LevelCrossing.h"
#include "MeasStatus.h"
#include "measLib.h"
#include "measSettings.h"

using namespace measLibStatus;

using measCrossingMath::crosses;
using measCrossingMath::crossingIndex;

namespace {

// whole * part / total, as written for ordinary times; where whole * part
// overflows (times near the ends of the range of doubles) the share is taken
// first, so the result overflows only where it is itself out of range.
double shareOf(double whole, double part, double total) {
    const double product = whole * part;
    // With whole 360, part 1e306 and total 4e306 the product is infinite, while 360 * 0.25 gives
    // 90. An infinite part keeps to the ordinary way, since taking the share first could not make
    // it finite.
    if (std::isinf(product) && std::isfinite(part)) return whole * (part / total);
    return product / total;
}

}  // namespace

void measPeriod::findCrossings(const double* x, uint32_t n, measCrossing* out, uint32_t maxCount, uint32_t* found,
                               double increment, double level, double hysteresis) {
    crossingsFrom(x, n, out, maxCount, found, increment, level, hysteresis,
                  -std::numeric_limits<double>::infinity());
}

void measPeriod::crossingsFrom(const double* x, uint32_t n, measCrossing* out, uint32_t maxCount, uint32_t* found,
                               double increment, double level, double hysteresis, double from) {
    *found = 0;
    if (maxCount == 0 || n < 2) return;
    const double upper = level + hysteresis;
    const double lower = level - hysteresis;
    enum class State { neither, high, low } state = State::neither;
    bool armed = false;
    // Step j lets sample j - 1 update the state, then tests the interval up to sample j. For level
    // 0, hysteresis 1 and samples 2, 0.5, -0.5, -2, -2: the first 2 sets high and arms, the
    // interval from 0.5 to -0.5 gives a falling crossing and disarms, -0.5 is skipped, and -2 arms
    // again as low.
    for (uint32_t j = 1; j < n && *found < maxCount; ++j) {
        const double v = x[j - 1];
        if (v >= upper && state != State::high) {
            state = State::high;
        } else if (v <= lower && state != State::low) {
            state = State::low;
        } else if (!armed) {
            continue;
        }
        armed = true;
        if (crosses(x, j - 1, level)) {
            const double time = crossingIndex(x, j - 1, level) * increment;
            // Disarmed before the time is compared with from: a crossing that comes too early is
            // used up, so a later wobble around the level is not taken in its place.
            armed = false;
            if (!(time >= from)) continue;
            out[*found] = measCrossing{time, static_cast<uint8_t>(state == State::high ? 0 : 1)};
            *found += 1;
        }
    }
}

bool measPeriod::midCrossings(const double* x, uint32_t n, double increment, measCrossing* out, uint32_t maxCount,
                              uint32_t* found) {
    const double level = dependency(22)->getValue();
    // getValue returns a number even on failure, so the level may be used only once the status is
    // known to be 0. The callers then return the value already held.
    if (status() != 0) return false;
    findCrossings(x, n, out, maxCount, found, increment, level, settings().hysteresis);
    return true;
}

double measPeriod::compute(const double* x, uint32_t n, double increment, double) {
    measCrossing c[3];
    uint32_t found = 0;
    if (!midCrossings(x, n, increment, c, 3, &found)) return value;
    if (found != 3) {
        fail(kTooFewCrossings);
        return value;
    }
    // Crossings 0 and 2 run in the same direction, so one full cycle lies between them.
    return c[2].time - c[0].time;
}

double measAvgPeriod::compute(const double* x, uint32_t n, double increment, double) {
    measCrossing c[256];
    uint32_t found = 0;
    if (!midCrossings(x, n, increment, c, 256, &found)) return value;
    if (found <= 2) {
        fail(kTooFewCrossings);
        return value;
    }
    // Crossings 0 and 2k span k whole periods: with 6 found, k is 2, the mean is (c[4] - c[0]) / 2
    // and the sixth crossing is left out. The check above keeps k at least 1.
    const uint32_t k = (found - 1) / 2;
    return (c[2 * k].time - c[0].time) / k;
}

double measPeriod::pulseWidth(const double* x, uint32_t n, double increment, bool positive, int32_t otherKey) {
    measCrossing c[3];
    uint32_t found = 0;
    if (!midCrossings(x, n, increment, c, 3, &found)) return value;
    // The width between crossings 0 and 1 is positive when crossing 0 rises;
    // the one between crossings 1 and 2 is then negative, and the reverse.
    const uint32_t own = (c[0].direction == 1) == positive ? 0 : 1;
    double width = 0.0;
    for (uint32_t k = 0; k + 1 < found; ++k) {
        const double w = c[k + 1].time - c[k].time;
        if (k == own) {
            width = w;
        } else {
            // Delivered before the check below can fail: setValue marks the other width as
            // computed only while the status is 0. With two crossings, the first falling, a
            // positive width fails but the negative one still reaches its measurement.
            dependency(otherKey)->setValue(&w);
        }
    }
    if (found < 2 || !(width > 0)) return fail(kTooFewCrossings);
    return width;
}

double measWidthPositive::compute(const double* x, uint32_t n, double increment, double) {
    return pulseWidth(x, n, increment, true, 11);
}

double measWidthNegative::compute(const double* x, uint32_t n, double increment, double) {
    return pulseWidth(x, n, increment, false, 12);
}

double measTimeDelay::compute(const double* x, uint32_t n, double increment, double firstX) {
    measCrossing own[1];
    uint32_t found = 0;
    // A record without a crossing of its own fails here, before the partner is put to work.
    if (!midCrossings(x, n, increment, own, 1, &found)) return value;
    if (found == 0) return fail(kTooFewCrossings);
    measLib* partner = settings().partner;
    if (partner == nullptr) return fail(kPartnerIsSelf);
    // The partner's steps may change its length and first x: they run before
    // its record is read.
    if (const int32_t code = partner->runProcessingSteps()) return fail(code);
    const uint32_t capacity = partner->sampleCount();
    std::unique_ptr<double[]> buffer(new (std::nothrow) double[capacity == 0 ? 1 : capacity]);
    if (!buffer) return fail(kOutOfMemory);
    uint32_t count = 0;
    double partnerFirstX = 0.0, partnerIncrement = 0.0;
    if (const int32_t code =
            partner->computeArray(4000, capacity, buffer.get(), &count, &partnerFirstX, &partnerIncrement))
        return fail(code);
    double level = 0.0;
    if (const int32_t code = partner->computeScalar(1001, &level)) return fail(code);
    // Both records cover the time from the later first x on.
    const double start = partnerFirstX > firstX ? partnerFirstX : firstX;
    const double ownLevel = dependency(22)->getValue();
    if (status() != 0) return value;
    // The detector counts time from a record's first sample, so start is shifted by that record's
    // first x: with first x 0 here and 2 at the partner, the search begins at 2 here and at 0
    // there.
    crossingsFrom(x, n, own, 1, &found, increment, ownLevel, settings().hysteresis, start - firstX);
    if (found == 0) return fail(kTooFewCrossings);
    measCrossing other[2];
    crossingsFrom(buffer.get(), count < capacity ? count : capacity, other, 2, &found, partnerIncrement, level,
                  partner->settings.hysteresis, start - partnerFirstX);
    // Two partner crossings are enough: arming again takes the opposite bound, so when the first
    // runs the other way the second is the match. A partner that crosses earlier gives a negative
    // delay.
    const measCrossing* match = nullptr;
    if (found >= 1 && other[0].direction == own[0].direction) {
        match = &other[0];
    } else if (found == 2) {
        match = &other[1];
    }
    if (match == nullptr) return fail(kTooFewCrossings);
    // Absolute times: a processing step may move either record's first x.
    return (match->time + partnerFirstX) - (own[0].time + firstX);
}

double measFrequency::compute(const double*, uint32_t, double, double) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return 0.0;
    return 1 / period;
}

double measDutyCyclePositive::compute(const double*, uint32_t, double, double) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    if (period == 0.0) {
        fail(kTooFewCrossings);
        return 0.0;
    }
    // A width of 1 ms in a period of 4 ms gives 25. If the width fails, the status is set and
    // getValue does not keep this result as current.
    return shareOf(100, dependency(12)->getValue(), period);
}

double measDutyCycleNegative::compute(const double*, uint32_t, double, double) {
    return 100 - dependency(14)->getValue();
}

double measRiseFallTime::compute(const double* x, uint32_t n, double increment, double) {
    const double start = dependency(64)->getValue();
    const double end = dependency(65)->getValue();
    if (status() != 0) return value;
    bool started = false;
    double tStart = 0.0;
    for (uint32_t i = 0; i + 1 < n; ++i) {
        // Start and end are tested on the same pair of samples, so an edge that passes both levels
        // between two samples is found. With levels 0.1 and 0.9 and samples 0, 0.2, 0.05, 1 each
        // pair sets the start anew, and the one in the last pair counts.
        if (crosses(x, i, start)) {
            tStart = crossingIndex(x, i, start) * increment;
            started = true;
        }
        if (!started || !crosses(x, i, end)) continue;
        const double tEnd = crossingIndex(x, i, end) * increment;
        // Within one pair the end level may be crossed before the start level, on an edge running
        // the other way; the search then goes on.
        if (tEnd >= tStart) return tEnd - tStart;
    }
    fail(kEdgeNotFound);
    return value;
}

double measSlewRate::compute(const double*, uint32_t, double, double) {
    const double t = dependency(66)->getValue();
    if (status() != 0) return value;
    if (t == 0.0) return fail(kTransitionTimeZero);
    const double high = dependency(64)->getValue();
    const double low = dependency(65)->getValue();
    // Levels 1.5e308 and -1.5e308 differ by more than a double holds; with t = 10 the halves give
    // 1.5e307, doubled 3e307.
    const double difference = high - low;
    // Levels near the ends of the range: their halves' difference over t,
    // doubled, overflows only when the slew rate itself does.
    if (std::isinf(difference) && std::isfinite(high) && std::isfinite(low))
        return (0.5 * high - 0.5 * low) / t * 2.0;
    return difference / t;
}

double measPhaseDelay::compute(const double*, uint32_t, double, double) {
    const double delay = dependency(37)->getValue();
    const double period = dependency(3)->getValue();
    // One check covers both values, as getValue returns at once when the status is already set. A
    // delay of 1 ms in a period of 4 ms is 90 degrees.
    if (status() != 0) return value;
    return shareOf(360, delay, period);
}
