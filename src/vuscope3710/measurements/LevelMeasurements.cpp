/*
 * Computes level measurements from a record's samples and from the results of other measurements,
 * fetched by number through dependency(). Many of the computations check status() after fetching
 * and give back the present value when it is not 0, so the check has to follow the fetches. Some
 * also hand a by-product to another measurement with setValue(): a scan for one extreme passes on
 * the other, and a well-filled histogram state goes to the top or base. Sums and squares run on
 * samples brought down by a RecordScale and are brought up at the end.
 */
#include "LevelMeasurements.h"

#include <algorithm>
#include <cmath>

#include "KernelStatus.h"
#include "LevelCrossing.h"
#include "MeasStatus.h"
#include "RecordScale.h"
#include "GenericMeasurements.h"
#include "measSettings.h"

using namespace measLibStatus;

namespace {

using measCrossingMath::crosses;
using measScale::RecordScale;

// 100·(a − b) / (hi − lo), a percentage of the span between the states, in
// the scaled domain of the four values so that neither difference overflows.
double percentOfAmplitude(double a, double b, double hi, double lo) {
    const RecordScale s = RecordScale::forMagnitude(
        std::max(std::max(std::fabs(a), std::fabs(b)), std::max(std::fabs(hi), std::fabs(lo))));
    // Numerator and denominator share one scale, so the quotient needs no up(): a maximum of 5.5
    // over a high state of 5 and a low state of 0 gives 10.
    return (s.down(a) - s.down(b)) * 100 / (s.down(hi) - s.down(lo));
}

// The samples of one period: trunc(period / increment + 0.5), at most count;
// 0 for a period that holds no sample.
uint32_t cycleCount(double period, double increment, uint32_t count) {
    const double m = period / increment + 0.5;
    // Written as a negation so that a NaN quotient also ends here.
    if (!(m >= 1.0)) return 0;
    // The limit is applied before the cast, which is undefined for a double beyond uint32_t. A
    // quotient of 3.33 becomes 3.83 and gives 3 samples.
    return m >= count ? count : static_cast<uint32_t>(m);
}

// One edge through the low and high reference levels, scanned pair by pair
// from a start pair until both levels have been crossed.
struct EdgeScan {
    bool complete = false;
    uint32_t lowIdx = 0;   // pair of the last low crossing
    uint32_t highIdx = 0;  // pair of the last high crossing
    uint32_t last = 0;     // pair of the last crossing recorded
    bool rising = false;   // direction of the last crossing recorded
    uint32_t next = 0;     // first pair not scanned
};

// The crossings may come in either order, and the later one gives the direction: high last is
// rising, low last is falling. A level crossed repeatedly before the other keeps its latest pair.
// With fewer than two samples left, no pair is scanned and the edge stays incomplete.
EdgeScan scanEdge(const double* x, uint32_t n, uint32_t from, double low, double high) {
    EdgeScan e;
    bool lowSeen = false;
    bool highSeen = false;
    uint32_t i = from;
    for (; i + 1 < n && !(lowSeen && highSeen); ++i) {
        if (crosses(x, i, low)) {
            e.lowIdx = e.last = i;
            e.rising = false;
            lowSeen = true;
        }
        // Tested after the low level, so a pair that jumps up through both counts for both and
        // ends as rising. The condition on x[i + 1] keeps a drop through both levels within one
        // pair from being taken as rising; it counts as a low crossing alone.
        if (crosses(x, i, high) && x[i + 1] > low) {
            e.highIdx = e.last = i;
            e.rising = true;
            highSeen = true;
        }
    }
    e.complete = lowSeen && highSeen;
    e.next = i;
    return e;
}

// Hann weight sin²(jπ/n).
double hann(uint32_t j, uint32_t n) {
    const double s = std::sin(j * measMath::kPi / n);
    return s * s;
}

// Visits the samples with their Hann weights in symmetric pairs j, n − j
// (j = 1 .. (n − 1) / 2) and, for an even count, the middle sample with
// weight 1 once, so that the weights sum to n / 2.
template <typename Visit>
void forEachHannSample(const double* x, uint32_t n, Visit visit) {
    // Sample 0 has weight 0 and is left out. For n = 4 the weights are 0.5 for samples 1 and 3 and
    // 1 for sample 2, which sum to 2.
    for (uint32_t j = 1; 2 * j < n; ++j) {
        const double w = hann(j, n);
        visit(w, x[j]);
        visit(w, x[n - j]);
    }
    if (n % 2 == 0 && n >= 2) visit(1.0, x[n / 2]);
}

}  // namespace

// Needs at least one sample, because x[0] is read before the loop; callers must not pass an empty
// window.
void measVoltageMax::scanMinMax(const double* x, uint32_t n, double* min, double* max) {
    *min = *max = x[0];
    for (uint32_t i = 1; i < n; ++i) {
        if (x[i] > *max) *max = x[i];
        if (x[i] < *min) *min = x[i];
    }
}

// One pass finds both extremes, so the minimum is handed to its own measurement along the way.
double measVoltageMax::compute(const double* x, uint32_t n, double, double) {
    double min = 0, max = 0;
    scanMinMax(x, n, &min, &max);
    dependency(7)->setValue(&min);
    return max;
}

double measVoltageMin::compute(const double* x, uint32_t n, double, double) {
    double min = 0, max = 0;
    scanMinMax(x, n, &min, &max);
    dependency(6)->setValue(&max);
    return min;
}

double measOvershoot::compute(const double* x, uint32_t n, double, double) {
    const double low = dependency(21)->getValue();
    const double high = dependency(23)->getValue();
    const double mid = dependency(22)->getValue();
    if (status() != 0) return value;
    const EdgeScan edge = scanEdge(x, n, 0, low, high);
    if (!edge.complete) return fail(kEdgeNotFound);
    const uint32_t start = edge.last;
    uint32_t window = n - start;
    // The search starts one pair after the last edge crossing, so the window below holds at least
    // one sample. It covers the first half of the stretch up to the next mid crossing: start 10
    // and q 29 give 10 samples, 10 to 19. Without such a crossing it runs to the end of the
    // record.
    for (uint32_t q = edge.next; q + 1 < n; ++q) {
        if (crosses(x, q, mid)) {
            window = (q + 1 - start) / 2;
            break;
        }
    }
    double min = 0, max = 0;
    scanMinMax(x + start, window, &min, &max);
    // The amplitude (15) is hi − lo: taken from the states so that it cannot overflow.
    const double hi = dependency(8)->getValue();
    const double lo = dependency(9)->getValue();
    if (status() != 0) return value;
    return edge.rising ? percentOfAmplitude(max, hi, hi, lo) : percentOfAmplitude(lo, min, hi, lo);
}

double measPreshoot::compute(const double* x, uint32_t n, double, double) {
    const double low = dependency(21)->getValue();
    const double high = dependency(23)->getValue();
    if (status() != 0) return value;
    const EdgeScan first = scanEdge(x, n, 0, low, high);
    if (!first.complete) return fail(kEdgeNotFound);
    const EdgeScan second = scanEdge(x, n, first.next, low, high);
    uint32_t start = 0;
    // With only one complete edge, the window runs from the start of the record to the pair where
    // that edge begins.
    uint32_t end = std::min(first.lowIdx, first.highIdx);
    bool rising = first.rising;
    if (second.complete) {
        // A second edge that meets the high level first leaves from the high state, so its
        // preshoot lies near that level; otherwise it lies near the low one. The window is the
        // later half of the stretch between the two edges' crossings of that level: a first high
        // crossing at 14 and a second at 50 give samples 32 to 50.
        const bool atHigh = second.highIdx <= second.lowIdx;
        const uint32_t a = atHigh ? first.highIdx : first.lowIdx;
        end = atHigh ? second.highIdx : second.lowIdx;
        // The sum is formed in 64 bits because two large indices could wrap in 32.
        start = static_cast<uint32_t>((static_cast<uint64_t>(a) + end) / 2);
        rising = second.rising;
    }
    double min = 0, max = 0;
    scanMinMax(x + start, end - start + 1, &min, &max);
    const double hi = dependency(8)->getValue();
    const double lo = dependency(9)->getValue();
    if (status() != 0) return value;
    // Before a rising edge the preshoot is a dip below the low state, before a falling one a peak
    // above the high state.
    return rising ? percentOfAmplitude(lo, min, hi, lo) : percentOfAmplitude(max, hi, hi, lo);
}

double measVoltageHi::compute(const double*, uint32_t n, double, double) {
    baseMeas* histogram = dependency(20);
    // Called for its effect: the bins are read only once the histogram has been obtained and the
    // status checked.
    histogram->getValue();
    if (status() != 0) return value;
    const uint32_t bins = histogram->elementCount();
    const uint32_t first = static_cast<uint32_t>(0.6 * bins);
    uint32_t best = first;
    double bestCount = 0.0;
    for (uint32_t i = first; i < bins; ++i) {
        const double c = histogram->valueAt(i);
        // Equal counts go to the higher bin here, while the low state's strict comparison keeps
        // the lower one, so ties settle on the outer bin in both.
        if (c >= bestCount) {
            bestCount = c;
            best = i;
        }
    }
    const double state = histogram->xAt(best);
    if (bestCount > 0.05 * n) dependency(28)->setValue(&state);
    return state;
}

double measVoltageLo::compute(const double*, uint32_t n, double, double) {
    baseMeas* histogram = dependency(20);
    histogram->getValue();
    if (status() != 0) return value;
    // With 256 bins this gives 102, so bins 0 to 101 are searched; the high state's search starts
    // at bin 153.
    const uint32_t end = static_cast<uint32_t>(0.4 * histogram->elementCount());
    uint32_t best = 0;
    double bestCount = 0.0;
    for (uint32_t i = 0; i < end; ++i) {
        const double c = histogram->valueAt(i);
        if (c > bestCount) {
            bestCount = c;
            best = i;
        }
    }
    const double state = histogram->xAt(best);
    if (bestCount > 0.05 * n) dependency(27)->setValue(&state);
    return state;
}

double measVoltageTop::compute(const double*, uint32_t, double, double) {
    // Cleared before the high state is fetched, so that finding it set afterwards means a value
    // was delivered during that call. Otherwise the maximum is used.
    computed = false;
    dependency(8)->getValue();
    if (status() == 0 && computed) return value;
    return dependency(6)->getValue();
}

double measVoltageBase::compute(const double*, uint32_t, double, double) {
    computed = false;
    dependency(9)->getValue();
    if (status() == 0 && computed) return value;
    return dependency(7)->getValue();
}

// The mid and high levels inherit this and levelToVolts() and replace only referenceSetting().
double measLowRefVolts::compute(const double*, uint32_t, double, double) {
    return levelToVolts(referenceSetting());
}

double measLowRefVolts::levelToVolts(double setting) {
    const measSettings& s = settings();
    if (s.refLevelUnits == 0) return setting;
    int32_t spanKey = 38, baseKey = 27;  // base and top
    if (s.percentageMethod == 1) {
        spanKey = 5;  // minimum and maximum
        baseKey = 7;
    } else if (s.percentageMethod == 0) {
        spanKey = 15;  // low and high states
        baseKey = 9;
    }
    const double span = dependency(spanKey)->getValue();
    const double base = dependency(baseKey)->getValue();
    if (status() != 0) return value;
    // A span beyond the range (states near ±1.8e308) is taken apart again:
    // the level lies between its ends, in the scaled domain of both.
    auto* difference = dynamic_cast<measDifference*>(dependency(spanKey));
    // Without this branch, ends of -1.5e308 and 1.5e308 would give an infinite level at 50
    // percent, although the true one is 0.
    if (!std::isfinite(span) && std::isfinite(base) && difference != nullptr) {
        const double upper = difference->minuend();
        if (status() != 0) return value;
        const RecordScale s = RecordScale::forMagnitude(std::max(std::fabs(upper), std::fabs(base)));
        return s.up(s.down(base) + 0.01 * setting * (s.down(upper) - s.down(base)));
    }
    // A base of 1, a span of 4 and a setting of 10 give 1.4.
    return base + 0.01 * setting * span;
}

double measLowRefVolts::referenceSetting() const { return settings().lowRef; }
double measMidRefVolts::referenceSetting() const { return settings().midRef; }
double measHighRefVolts::referenceSetting() const { return settings().highRef; }

double measVoltageAverage::compute(const double* x, uint32_t n, double, double) {
    return measScale::computeScaledSum(x, n, [&](const RecordScale& s) {
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i) sum += s.down(x[i]);
        // The division by n comes before up(): two samples of 1.5e308 have a sum beyond the range,
        // but their mean is not.
        return measScale::ScaledSum{s.up(sum / n), sum == 0.0};
    });
}

double measVoltageRMS::compute(const double* x, uint32_t n, double, double) {
    return measScale::computeScaled(x, n, [&](const RecordScale& s) {
        double sum = 0.0;
        for (uint32_t i = 0; i < n; ++i) {
            // Squaring unscaled samples would overflow at 1e200 and vanish to 0 at 1e-200.
            const double v = s.down(x[i]);
            sum += v * v;
        }
        return s.up(std::sqrt(sum / n));
    });
}

double measVoltageCycleAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    const uint32_t m = cycleCount(period, increment, n);
    if (m == 0) return fail(kEmptyPeriod);
    // The plain average runs over the first m samples only, so the period is counted from the
    // start of the record.
    return measVoltageAverage::compute(x, m, increment, firstX);
}

double measVoltageCycleRMS::compute(const double* x, uint32_t n, double increment, double firstX) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    const uint32_t m = cycleCount(period, increment, n);
    if (m == 0) return fail(kEmptyPeriod);
    return measVoltageRMS::compute(x, m, increment, firstX);
}

double measArea::compute(const double*, uint32_t n, double increment, double) {
    // Each sample stands for one full increment, so 4 samples of 2 at 0.5 give 4, whereas the
    // integral spans only the 3 intervals between them and gives 3.
    return n * increment * dependency(10)->getValue();
}

double measCycleArea::compute(const double*, uint32_t n, double increment, double) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    const uint32_t m = cycleCount(period, increment, n);
    if (m == 0) return fail(kEmptyPeriod);
    // The count comes from the same period and rounding as in the cycle average, so it matches the
    // number of samples averaged there.
    return m * increment * dependency(17)->getValue();
}

double measIntegral::compute(const double* x, uint32_t n, double increment, double) {
    // A single sample spans no interval.
    if (n < 2) return 0.0;
    return measScale::computeScaledSum(x, n, [&](const RecordScale& scale) {
        const auto v = [&](uint32_t i) { return scale.down(x[i]); };
        double s = 0.0;
        // Each step covers two intervals, so an even count leaves the last interval to the
        // trapezoid. Samples 1, 2, 3, 4 at increment 1 give 12 / 3 = 4 plus 7 / 2 = 3.5, in all
        // 7.5. Two samples use the trapezoid alone.
        for (uint32_t i = 0; i + 2 < n; i += 2) s += v(i) + 4 * v(i + 1) + v(i + 2);
        double result = increment / 3 * s;
        const double last = n % 2 == 0 ? v(n - 2) + v(n - 1) : 0.0;
        if (n % 2 == 0) result += increment / 2 * last;
        return measScale::ScaledSum{scale.up(result), s == 0.0 && last == 0.0};
    });
}

double measDCEstimate::compute(const double* x, uint32_t n, double, double) {
    // One sample has no window around it: it is its own estimate.
    if (n == 1) return x[0];
    return measScale::computeScaled(x, n, [&](const RecordScale& s) {
        double sum = 0.0;
        forEachHannSample(x, n, [&](double w, double v) { sum += w * s.down(v); });
        // The weights sum to n / 2, so this factor makes a constant record return its own value.
        return s.up(2.0 / n * sum);
    });
}

double measACEstimate::compute(const double* x, uint32_t n, double, double) {
    const double dc = dependency(35)->getValue();
    if (status() != 0) return value;
    // |DC| is at most the largest |x|: the record's scale serves both.
    return measScale::computeScaled(x, n, [&](const RecordScale& s) {
        const double scaledDc = s.down(dc);
        double sum = 0.0;
        forEachHannSample(x, n, [&](double w, double v) {
            const double d = s.down(v) - scaledDc;
            sum += w * w * d * d;
        });
        // From three samples on, the squared weights sum to 0.375 n, so dividing by both gives a
        // true mean square: four deviations of 2 sum to 6, and 6 / 4 / 0.375 = 4 has the root 2.
        return s.up(std::sqrt(sum / n / 0.375));
    });
}
