#include "LevelMeasurements.h"

#include <algorithm>
#include <cmath>

#include "KernelStatus.h"
#include "LevelCrossing.h"
#include "MeasStatus.h"
#include "measSettings.h"

using namespace measLibStatus;

namespace {

using measCrossingMath::crosses;

// The samples of one period: trunc(period / increment + 0.5), at most count;
// 0 for a period that holds no sample.
uint32_t cycleCount(double period, double increment, uint32_t count) {
    const double m = period / increment + 0.5;
    if (!(m >= 1.0)) return 0;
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
    for (uint32_t j = 1; 2 * j < n; ++j) {
        const double w = hann(j, n);
        visit(w, x[j]);
        visit(w, x[n - j]);
    }
    if (n % 2 == 0 && n >= 2) visit(1.0, x[n / 2]);
}

}  // namespace

void measVoltageMax::scanMinMax(const double* x, uint32_t n, double* min, double* max) {
    *min = *max = x[0];
    for (uint32_t i = 1; i < n; ++i) {
        if (x[i] > *max) *max = x[i];
        if (x[i] < *min) *min = x[i];
    }
}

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
    for (uint32_t q = edge.next; q + 1 < n; ++q) {
        if (crosses(x, q, mid)) {
            window = (q + 1 - start) / 2;
            break;
        }
    }
    double min = 0, max = 0;
    scanMinMax(x + start, window, &min, &max);
    const double hi = dependency(8)->getValue();
    const double lo = dependency(9)->getValue();
    const double amplitude = dependency(15)->getValue();
    if (status() != 0) return value;
    return edge.rising ? (max - hi) * 100 / amplitude : (lo - min) * 100 / amplitude;
}

double measPreshoot::compute(const double* x, uint32_t n, double, double) {
    const double low = dependency(21)->getValue();
    const double high = dependency(23)->getValue();
    if (status() != 0) return value;
    const EdgeScan first = scanEdge(x, n, 0, low, high);
    if (!first.complete) return fail(kEdgeNotFound);
    const EdgeScan second = scanEdge(x, n, first.next, low, high);
    uint32_t start = 0;
    uint32_t end = std::min(first.lowIdx, first.highIdx);
    bool rising = first.rising;
    if (second.complete) {
        const bool atHigh = second.highIdx <= second.lowIdx;
        const uint32_t a = atHigh ? first.highIdx : first.lowIdx;
        end = atHigh ? second.highIdx : second.lowIdx;
        start = static_cast<uint32_t>((static_cast<uint64_t>(a) + end) / 2);
        rising = second.rising;
    }
    double min = 0, max = 0;
    scanMinMax(x + start, end - start + 1, &min, &max);
    const double hi = dependency(8)->getValue();
    const double lo = dependency(9)->getValue();
    const double amplitude = dependency(15)->getValue();
    if (status() != 0) return value;
    return rising ? (lo - min) * 100 / amplitude : (max - hi) * 100 / amplitude;
}

double measVoltageHi::compute(const double*, uint32_t n, double, double) {
    baseMeas* histogram = dependency(20);
    histogram->getValue();
    if (status() != 0) return value;
    const uint32_t bins = histogram->elementCount();
    const uint32_t first = static_cast<uint32_t>(0.6 * bins);
    uint32_t best = first;
    double bestCount = 0.0;
    for (uint32_t i = first; i < bins; ++i) {
        const double c = histogram->valueAt(i);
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
    return base + 0.01 * setting * span;
}

double measLowRefVolts::referenceSetting() const { return settings().lowRef; }
double measMidRefVolts::referenceSetting() const { return settings().midRef; }
double measHighRefVolts::referenceSetting() const { return settings().highRef; }

double measVoltageAverage::compute(const double* x, uint32_t n, double, double) {
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) sum += x[i];
    return sum / n;
}

double measVoltageRMS::compute(const double* x, uint32_t n, double, double) {
    double sum = 0.0;
    for (uint32_t i = 0; i < n; ++i) sum += x[i] * x[i];
    return std::sqrt(sum / n);
}

double measVoltageCycleAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    const uint32_t m = cycleCount(period, increment, n);
    if (m == 0) return fail(kEmptyPeriod);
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
    return n * increment * dependency(10)->getValue();
}

double measCycleArea::compute(const double*, uint32_t n, double increment, double) {
    const double period = dependency(3)->getValue();
    if (status() != 0) return value;
    const uint32_t m = cycleCount(period, increment, n);
    if (m == 0) return fail(kEmptyPeriod);
    return m * increment * dependency(17)->getValue();
}

double measIntegral::compute(const double* x, uint32_t n, double increment, double) {
    // A single sample spans no interval.
    if (n < 2) return 0.0;
    double s = 0.0;
    for (uint32_t i = 0; i + 2 < n; i += 2) s += x[i] + 4 * x[i + 1] + x[i + 2];
    double result = increment / 3 * s;
    if (n % 2 == 0) result += increment / 2 * (x[n - 2] + x[n - 1]);
    return result;
}

double measDCEstimate::compute(const double* x, uint32_t n, double, double) {
    // One sample has no window around it: it is its own estimate.
    if (n == 1) return x[0];
    double sum = 0.0;
    forEachHannSample(x, n, [&](double w, double v) { sum += w * v; });
    return 2.0 / n * sum;
}

double measACEstimate::compute(const double* x, uint32_t n, double, double) {
    const double dc = dependency(35)->getValue();
    if (status() != 0) return value;
    double sum = 0.0;
    forEachHannSample(x, n, [&](double w, double v) { sum += w * w * (v - dc) * (v - dc); });
    return std::sqrt(sum / n / 0.375);
}
