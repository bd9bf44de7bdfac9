#include "HistogramMeasurements.h"

#include <algorithm>
#include <limits>

#include "MeasStatus.h"
#include "measContext.h"
#include "measSettings.h"

using namespace measLibStatus;

void measHistogram::layBins(double low, double width, uint32_t count) {
    lowEdge = low;
    array.increment = width;
    array.firstX = low + width / 2;
    array.count = count;
}

double measHistogram::compute(const double* x, uint32_t n, double, double) {
    const double low = dependency(7)->getValue();
    const double span = dependency(5)->getValue();
    if (status() != 0) return value;
    const uint32_t bins = static_cast<uint32_t>(settings().lastAcqHistogramSize);
    // No bin to clamp into: the clamp below needs bins - 1 >= 0.
    if (bins == 0) return fail(kHistogramSizeZero);
    layBins(low, span / bins, bins);
    if (array.increment == 0.0) return fail(kFlatWaveform);
    if (array.allocate(bins) != 0) return fail(kOutOfMemory);
    std::fill_n(array.data, bins, 0.0);
    const double last = bins - 1.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double b = binOf(x[i]);
        if (std::isnan(b)) continue;
        array.data[static_cast<uint32_t>(std::clamp(b, 0.0, last))] += 1.0;
    }
    return n;
}

uint32_t measHistogram::outputLength(uint32_t) { return static_cast<uint32_t>(settings().lastAcqHistogramSize); }

double measRunVoltageHistogram::compute(const double* x, uint32_t n, double increment, double firstX) {
    bool restarted = false;
    if (needsReset) {
        if (const int32_t code = resetBins()) {
            fail(code);
            return 1.0;
        }
        restarted = true;
    }
    // Each waveform enters once: a recomputation for new settings adds nothing.
    if (restarted || addedGeneration_ != context->waveformGeneration) {
        addedGeneration_ = context->waveformGeneration;
        newHits_ = addSamples(x, n, increment, firstX);
    }
    dependency(68)->setValue(&newHits_);
    return newHits_;
}

double measRunVoltageHistogram::addSamples(const double* x, uint32_t n, double, double) {
    double added = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        const double b = binOf(x[i]);
        if (b >= 0 && b < array.count) {
            array.data[static_cast<uint32_t>(b)] += 1.0;
            added += 1.0;
        }
    }
    return added;
}

uint32_t measRunVoltageHistogram::outputLength(uint32_t) { return needsReset ? configuredBinCount() : array.count; }

void measRunVoltageHistogram::resetStats() {
    needsReset = true;
    baseMeas::resetStats();
}

int32_t measRunVoltageHistogram::resetBins() {
    if (const int32_t code = setupBins()) return code;
    if (array.count == 0) return kFlatWaveform;
    needsReset = false;
    newHits_ = 0.0;
    if (array.allocate(array.count) != 0) {
        needsReset = true;
        return kOutOfMemory;
    }
    std::fill_n(array.data, array.count, 0.0);
    return kSuccess;
}

uint32_t measRunVoltageHistogram::configuredBinCount() const {
    return static_cast<uint32_t>(settings().voltageHistogramSize);
}

int32_t measRunVoltageHistogram::setupBins() {
    const measSettings& s = settings();
    if (!(s.voltageHistogramLow < s.voltageHistogramHigh)) return kHistogramEdgesInvalid;
    const uint32_t bins = configuredBinCount();
    layBins(s.voltageHistogramLow, (s.voltageHistogramHigh - s.voltageHistogramLow) / bins, bins);
    return kSuccess;
}

uint32_t measRunTimeHistogram::configuredBinCount() const {
    return static_cast<uint32_t>(settings().timeHistogramSize);
}

int32_t measRunTimeHistogram::setupBins() {
    const measSettings& s = settings();
    if (!(s.timeHistogramLowVolts < s.timeHistogramHighVolts) || !(s.timeHistogramLowTime < s.timeHistogramHighTime))
        return kHistogramEdgesInvalid;
    const uint32_t bins = configuredBinCount();
    layBins(s.timeHistogramLowTime, (s.timeHistogramHighTime - s.timeHistogramLowTime) / bins, bins);
    return kSuccess;
}

double measRunTimeHistogram::addSamples(const double* x, uint32_t n, double increment, double firstX) {
    const measSettings& s = settings();
    double added = 0.0;
    for (uint32_t i = 0; i < n; ++i) {
        if (!(x[i] > s.timeHistogramLowVolts && x[i] < s.timeHistogramHighVolts)) continue;
        const double b = binOf(i * increment + firstX);
        if (b >= 0 && b < array.count) {
            array.data[static_cast<uint32_t>(b)] += 1.0;
            added += 1.0;
        }
    }
    return added;
}

double measHistogramMean::compute(const double*, uint32_t, double, double) {
    baseMeas* histogram = dependency(57);
    histogram->getValue();
    if (status() != 0) return value;
    const uint32_t bins = histogram->elementCount();
    double total = 0.0, sx = 0.0, sxx = 0.0;
    double lowest = 0.0, highest = 0.0, mode = 0.0;
    double fullest = 0.0;
    bool occupied = false;
    for (uint32_t i = 0; i < bins; ++i) {
        const double c = std::trunc(histogram->valueAt(i));
        if (c == 0.0) continue;
        const double x = histogram->xAt(i);
        if (!occupied) lowest = x;
        occupied = true;
        highest = x;
        if (c > fullest) {
            fullest = c;
            mode = x;
        }
        total += c;
        sx += c * x;
        sxx += c * x * x;
    }
    if (total < 2) return fail(kTooFewHistogramHits);
    const double mean = sx / total;
    // Rounding can leave the sum of squares a little below zero.
    const double stdev = std::sqrt(std::max(0.0, (sxx - sx * mean) / (total - 1)));
    dependency(51)->setValue(&stdev);
    dependency(56)->setValue(&lowest);
    dependency(55)->setValue(&highest);
    dependency(54)->setValue(&total);
    dependency(69)->setValue(&mode);
    return mean;
}

double measHistogramMeanPlusStdev::compute(const double*, uint32_t, double, double) {
    const double mean = dependency(50)->getValue();
    const double s = dependency(51)->getValue();
    const double hits = dependency(54)->getValue();
    baseMeas* histogram = dependency(57);
    histogram->getValue();
    if (status() != 0) return value;
    // Rank of the median among the hits.
    uint64_t rank = (static_cast<uint64_t>(hits) + 1) / 2;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const uint32_t bins = histogram->elementCount();
    for (uint32_t i = 0; i < bins; ++i) {
        const double c = histogram->valueAt(i);
        const double x = histogram->xAt(i);
        if (c >= static_cast<double>(rank)) {
            dependency(53)->setValue(&x);
            rank = std::numeric_limits<uint64_t>::max();
        } else {
            rank -= static_cast<uint64_t>(c);
        }
        if (mean - s < x && x < mean + s) {
            s1 += c;
            s2 += c;
            s3 += c;
        } else if (mean - 2 * s < x && x < mean + 2 * s) {
            s2 += c;
            s3 += c;
        } else if (mean - 3 * s < x && x < mean + 3 * s) {
            s3 += c;
        }
    }
    const double within2 = 100 * s2 / hits;
    const double within3 = 100 * s3 / hits;
    dependency(59)->setValue(&within2);
    dependency(60)->setValue(&within3);
    return 100 * s1 / hits;
}
