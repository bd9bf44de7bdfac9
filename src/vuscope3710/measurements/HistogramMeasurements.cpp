#include "HistogramMeasurements.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "MeasStatus.h"
#include "RecordScale.h"
#include "measContext.h"
#include "measSettings.h"

using namespace measLibStatus;

using measScale::RecordScale;

void measHistogram::layBins(double low, double scaledSpan, const RecordScale& scale,
                            uint32_t count) {
    BinLayout& l = *layout_;
    l.scale = scale;
    l.lowEdge = low;
    l.scaledLowEdge = scale.down(low);
    l.scaledWidth = scaledSpan / count;
    bins_->increment = scale.up(l.scaledWidth);
    bins_->firstX = measHistogram::xAt(0);
    bins_->count = count;
}

namespace {

// The scale of bins whose bounds reach magnitude: none within 2^±256, where
// every bound, width and bin boundary is a normal double and a scaling would
// change no bin (and cost a multiplication per sample); beyond, a scaled
// domain near 1, so that no difference overflows nor width vanishes.
RecordScale binScaleFor(double magnitude) {
    return RecordScale::forExtremeMagnitude(magnitude);
}

}  // namespace

void measHistogram::layBinsBetween(double low, double high, uint32_t count) {
    const RecordScale scale = binScaleFor(std::max(std::fabs(low), std::fabs(high)));
    layBins(low, scale.down(high) - scale.down(low), scale, count);
}

double measHistogram::binWidthBetween(double low, double high, uint32_t count) {
    const RecordScale scale = binScaleFor(std::max(std::fabs(low), std::fabs(high)));
    return scale.up((scale.down(high) - scale.down(low)) / count);
}

double measHistogram::compute(const double* x, uint32_t n, double, double) {
    const double low = dependency(7)->getValue();
    const double span = dependency(5)->getValue();
    if (status() != 0) return value;
    const uint32_t bins = static_cast<uint32_t>(settings().lastAcqHistogramSize);
    // No bin to clamp into: the clamp below needs bins - 1 >= 0.
    if (bins == 0) return fail(kHistogramSizeZero);
    if (std::isfinite(span) || !std::isfinite(low)) {
        // Every sample lies within twice the larger of |low| and the span.
        const RecordScale scale = binScaleFor(std::max(std::fabs(low), std::fabs(span)));
        layBins(low, scale.down(span), scale, bins);
    } else {
        // The peak to peak lies beyond the range: the bins span from the
        // minimum to the maximum itself.
        double high = low;
        for (uint32_t i = 0; i < n; ++i) high = x[i] > high ? x[i] : high;
        layBinsBetween(low, high, bins);
    }
    if (scaledWidth() == 0.0) return fail(kFlatWaveform);
    if (array.allocate(bins) != 0) return fail(kOutOfMemory);
    std::fill_n(array.data, bins, 0.0);
    const double last = bins - 1.0;
    double* const hits = array.data;
    withBinMap([=](auto binOf) {
        for (uint32_t i = 0; i < n; ++i) {
            const double b = binOf(x[i]);
            if (std::isnan(b)) continue;
            hits[static_cast<uint32_t>(std::clamp(b, 0.0, last))] += 1.0;
        }
    });
    return n;
}

uint32_t measHistogram::outputLength(uint32_t) {
    return static_cast<uint32_t>(settings().lastAcqHistogramSize);
}

int32_t measHistogram::recordRefusal(uint32_t n) {
    return n < 2 ? kFlatWaveform : kSuccess;
}

double measHistogram::outputIncrement(uint32_t, double) {
    return std::numeric_limits<double>::quiet_NaN();
}

measRunVoltageHistogram::measRunVoltageHistogram() { showStanding(); }

void measRunVoltageHistogram::showStanding() {
    bins_ = &standing().bins;
    layout_ = &standing().layout;
}

double measRunVoltageHistogram::compute(const double* x, uint32_t n, double increment,
                                        double firstX) {
    if (!context->aboutToChangeRunning(this)) {
        fail(kOutOfMemory);
        return 1.0;
    }
    if (needsReset()) {
        if (const int32_t code = resetBins()) {
            fail(code);
            return 1.0;
        }
    }
    if (context->stepsRunning || !context->isStep(this)) take(x, n, increment, firstX);
    if (status() != 0) return 1.0;
    dependency(68)->setValue(&standing().newHits);
    return standing().newHits;
}

void measRunVoltageHistogram::take(const double* x, uint32_t n, double increment, double firstX) {
    const measRecordKey& key = context->recordKey;
    std::size_t index = records_.indexOf(key);
    if (index != records_.kNone && records_.at(index).input == context->inputGeneration) {
        if (!holdSamples(x, n, increment, firstX)) {
            fail(kOutOfMemory);
            return;
        }
        foldTo(index + 1);
        standing().newHits = static_cast<double>(records_.at(index).contribution.count);
        return;
    }
    RecordHits room;  // for the new hits, where the record has too little of its own
    RecordHits* record = nullptr;
    try {
        if (!holdSamples(x, n, increment, firstX)) throw std::bad_alloc();
        if (hitBins_.size() < n) hitBins_.resize(n);
        if (index == records_.kNone) {
            room = roomFor(roomTaken(n));
            // A new record enters after every record taken.
            foldTo(records_.size());
            if (records_.otherAcquisition(key)) startAcquisition(key);
            index = records_.size();
            records_.append(key, 0, std::move(room));
        }
        // The histogram holds the sum of its records' hits (counts, exact): a
        // record's former hits, and those of the records after it, leave it
        // before its new ones enter.
        foldTo(index);
        bool fresh = false;
        auto& entry = records_.change(index, &fresh);
        if (entry.contribution.room < roomTaken(n)) entry.contribution = roomFor(roomTaken(n));
        entry.input = context->inputGeneration;
        record = &entry.contribution;
    } catch (const std::bad_alloc&) {
        fail(kOutOfMemory);
        return;
    }
    enterRecord(x, n, increment, firstX, *record);
    records_.setFolded(index + 1);
    standing().newHits = static_cast<double>(record->count);
}

measRunVoltageHistogram::RecordHits measRunVoltageHistogram::roomFor(uint32_t n) {
    while (!spare_.empty()) {
        RecordHits spare = std::move(spare_.back());
        spare_.pop_back();
        if (spare.room >= n) return spare;
    }
    return RecordHits{std::make_unique_for_overwrite<uint32_t[]>(n), n, 0, 0};
}

void measRunVoltageHistogram::retire(RecordHits&& hits) {
    if (hits.bins == nullptr) return;
    try {
        spare_.push_back(std::move(hits));
    } catch (const std::bad_alloc&) {
        // (Its memory is let go.)
    }
}

void measRunVoltageHistogram::startAcquisition(const measRecordKey& key) {
    spare_.reserve(spare_.size() + records_.size());
    records_.start(key, [this](RecordHits&& hits) { retire(std::move(hits)); });
}

bool measRunVoltageHistogram::holdSamples(const double* x, uint32_t n, double increment,
                                          double firstX) {
    const measRecordKey& key = context->recordKey;
    if (lastTaken().input == context->inputGeneration && lastTaken().key == key) return true;
    // A request writes samples of its own, the held ones left as they are.
    TakenSamples& taken = pendingTotals_ ? workingTaken_ : heldTaken_;
    taken.input = 0;
    try {
        taken.x.assign(x, x + n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    ownTaken_ = pendingTotals_;
    taken.key = key;
    taken.input = context->inputGeneration;
    taken.increment = increment;
    taken.firstX = firstX;
    return true;
}

void measRunVoltageHistogram::foldTo(std::size_t n) {
    std::size_t folded = records_.folded();
    for (; folded > n; --folded) fold(records_.at(folded - 1).contribution, -1.0);
    for (; folded < n; ++folded) fold(records_.at(folded).contribution, 1.0);
    records_.setFolded(folded);
}

uint32_t measRunVoltageHistogram::roomTaken(uint32_t n) const {
    return std::min(n, needsReset() ? configuredBinCount() : bins_->count);
}

void measRunVoltageHistogram::enterRecord(const double* x, uint32_t n, double increment,
                                          double firstX, RecordHits& record) {
    uint32_t* const hitBins = hitBins_.data();
    const uint32_t hits = enterSamples(x, n, increment, firstX, hitBins);
    const uint32_t bins = bins_->count;
    uint32_t* const kept = record.bins.get();
    record.count = hits;
    if (hits > bins) {
        record.binCount = bins;
        std::fill_n(kept, bins, 0u);
        for (uint32_t i = 0; i < hits; ++i) ++kept[hitBins[i]];
    } else {
        record.binCount = 0;
        std::copy_n(hitBins, hits, kept);
    }
}

void measRunVoltageHistogram::fold(const RecordHits& record, double step) {
    double* const hits = bins_->data;
    const uint32_t* const kept = record.bins.get();
    if (record.binCount != 0) {
        for (uint32_t b = 0; b < record.binCount; ++b) hits[b] += step * kept[b];
        return;
    }
    for (uint32_t i = 0; i < record.count; ++i) hits[kept[i]] += step;
}

namespace {

// Whether the bin of quotient q, floor(q), is one of count bins: q from 0
// (a sample below the low edge belongs to no bin, however near) and below
// count (a whole number). Its bin is then the conversion of q, which for q
// not negative floors as floor does, without floor's own sequence of
// instructions in every sample's loop. NaN lies in no bin.
inline bool insideBins(double q, double count) { return q >= 0.0 && q < count; }

}  // namespace

uint32_t measRunVoltageHistogram::enterSamples(const double* x, uint32_t n, double, double,
                                               uint32_t* bins) {
    const double count = bins_->count;
    double* const hits = bins_->data;
    return withBinMap([=](auto binOf) {
        uint32_t* next = bins;
        for (uint32_t i = 0; i < n; ++i) {
            const double q = binOf.quotient(x[i]);
            if (insideBins(q, count)) {
                const auto bin = static_cast<uint32_t>(q);
                hits[bin] += 1.0;
                *next++ = bin;
            }
        }
        return static_cast<uint32_t>(next - bins);
    });
}

uint32_t measRunVoltageHistogram::outputLength(uint32_t) {
    return needsReset() ? configuredBinCount() : bins_->count;
}

int32_t measRunVoltageHistogram::recordRefusal(uint32_t) {
    return needsReset() ? boundsRefusal() : kSuccess;
}

double measRunVoltageHistogram::outputIncrement(uint32_t, double) {
    return needsReset() ? configuredBinWidth() : bins_->increment;
}

bool measRunVoltageHistogram::beginPending() {
    // The request's totals start as a copy of the held ones (in the memory
    // of the request before).
    if (working_.bins.copyFrom(held_.bins) != 0) return false;
    working_.layout = held_.layout;
    working_.needsReset = held_.needsReset;
    working_.newHits = held_.newHits;
    if (!baseArrayMeas::beginPending()) return false;
    records_.beginPending();
    pendingTotals_ = true;
    ownTaken_ = false;
    showStanding();
    return true;
}

void measRunVoltageHistogram::commitPending() {
    baseArrayMeas::commitPending();
    records_.commitPending([this](RecordHits&& hits) { retire(std::move(hits)); });
    held_.bins.swapWith(working_.bins);
    held_.layout = working_.layout;
    held_.needsReset = working_.needsReset;
    held_.newHits = working_.newHits;
    if (ownTaken_) std::swap(heldTaken_, workingTaken_);
    pendingTotals_ = false;
    showStanding();
}

void measRunVoltageHistogram::dropPending() {
    baseArrayMeas::dropPending();
    records_.dropPending([this](RecordHits&& hits) { retire(std::move(hits)); });
    pendingTotals_ = false;
    showStanding();
}

int32_t measRunVoltageHistogram::reserveRecords(const measRecordsTaken& taken) {
    const measRecordKey& first = taken.first;
    const uint32_t samples = taken.samples;
    const uint32_t room = roomTaken(samples);
    // A record fetched again enters a room of its own, one too small for it
    // a new one, as a new record does.
    std::size_t rooms = records_.newAmong(first, taken.count);
    for (std::size_t k = 0; k < taken.count && taken.fetched; ++k) {
        const std::size_t index =
            records_.indexOf(measRecordKey{first.acquisition, first.record + static_cast<int64_t>(k)});
        if (index != records_.kNone && records_.at(index).contribution.room < room) ++rooms;
    }
    const bool other = records_.otherAcquisition(first);
    try {
        records_.reserve(first, taken.count);
        // A new acquisition's records take the former ones' rooms first.
        spare_.reserve(spare_.size() + (other ? records_.size() : 0) + rooms);
        // The first record of a new acquisition takes a spare room before
        // the former records' rooms become spare.
        const auto fits = [&](const RecordHits& hits) { return hits.room >= room ? 1u : 0u; };
        std::size_t fitting = 0;
        for (const RecordHits& spare : spare_) fitting += fits(spare);
        std::size_t former = 0;
        if (other)
            for (std::size_t i = 0; i < records_.size(); ++i) former += fits(records_.at(i).contribution);
        const std::size_t wanted =
            rooms == 0 ? 0 : std::max<std::size_t>(other ? 1 : 0, rooms > former ? rooms - former : 0);
        for (; fitting < wanted; ++fitting)
            spare_.push_back(RecordHits{std::make_unique_for_overwrite<uint32_t[]>(room), room, 0, 0});
        (pendingTotals_ ? workingTaken_ : heldTaken_).x.reserve(samples);
        if (hitBins_.size() < samples) hitBins_.resize(samples);
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (needsReset() && boundsRefusal() == kSuccess && bins_->allocate(configuredBinCount()) != 0)
        return kOutOfMemory;
    return kSuccess;
}

void measRunVoltageHistogram::resetStats() {
    needsReset() = true;
    computed = false;
    records_.keepOnly(context->currentKey, [this](RecordHits&& hits) { retire(std::move(hits)); });
    baseMeas::resetStats();
}

int32_t measRunVoltageHistogram::resetBins() {
    const uint32_t formerCount = bins_->count;
    const double formerFirst = bins_->firstX, formerWidth = bins_->increment;
    if (const int32_t code = setupBins()) return code;
    if (bins_->count == 0) return kFlatWaveform;
    needsReset() = false;
    standing().newHits = 0.0;
    if (bins_->allocate(bins_->count) != 0) {
        needsReset() = true;
        return kOutOfMemory;
    }
    std::fill_n(bins_->data, bins_->count, 0.0);
    const TakenSamples& taken = lastTaken();
    records_.setFolded(0);
    // The record a restart kept (the current one, taken last) enters from
    // its samples; without them, it stays where its bins did when the bins
    // are laid out as they were, and is dropped elsewhere (its hits are in
    // no bin of the new layout).
    if (!records_.empty() && taken.input == records_.at(0).input &&
        taken.key.record == records_.at(0).record) {
        RecordHits* record = nullptr;
        try {
            bool fresh = false;
            auto& entry = records_.change(0, &fresh);
            const auto n = static_cast<uint32_t>(taken.x.size());
            if (hitBins_.size() < n) hitBins_.resize(n);
            if (entry.contribution.room < roomTaken(n)) entry.contribution = roomFor(roomTaken(n));
            record = &entry.contribution;
        } catch (const std::bad_alloc&) {
            needsReset() = true;
            return kOutOfMemory;
        }
        enterRecord(taken.x.data(), static_cast<uint32_t>(taken.x.size()), taken.increment,
                    taken.firstX, *record);
        records_.setFolded(1);
    } else if (bins_->count != formerCount || bins_->firstX != formerFirst ||
               bins_->increment != formerWidth) {
        records_.clear([this](RecordHits&& hits) { retire(std::move(hits)); });
    }
    foldTo(records_.size());
    if (!records_.empty()) standing().newHits = static_cast<double>(records_.at(records_.size() - 1).contribution.count);
    return kSuccess;
}

uint32_t measRunVoltageHistogram::configuredBinCount() const {
    return static_cast<uint32_t>(settings().voltageHistogramSize);
}

int32_t measRunVoltageHistogram::boundsRefusal() const {
    const measSettings& s = settings();
    return s.voltageHistogramLow < s.voltageHistogramHigh ? kSuccess : kHistogramEdgesInvalid;
}

double measRunVoltageHistogram::configuredBinWidth() const {
    const measSettings& s = settings();
    return binWidthBetween(s.voltageHistogramLow, s.voltageHistogramHigh, configuredBinCount());
}

int32_t measRunVoltageHistogram::setupBins() {
    const measSettings& s = settings();
    if (const int32_t code = boundsRefusal()) return code;
    layBinsBetween(s.voltageHistogramLow, s.voltageHistogramHigh, configuredBinCount());
    return kSuccess;
}

uint32_t measRunTimeHistogram::configuredBinCount() const {
    return static_cast<uint32_t>(settings().timeHistogramSize);
}

int32_t measRunTimeHistogram::boundsRefusal() const {
    const measSettings& s = settings();
    return s.timeHistogramLowVolts < s.timeHistogramHighVolts &&
                   s.timeHistogramLowTime < s.timeHistogramHighTime
               ? kSuccess
               : kHistogramEdgesInvalid;
}

double measRunTimeHistogram::configuredBinWidth() const {
    const measSettings& s = settings();
    return binWidthBetween(s.timeHistogramLowTime, s.timeHistogramHighTime, configuredBinCount());
}

int32_t measRunTimeHistogram::setupBins() {
    const measSettings& s = settings();
    if (const int32_t code = boundsRefusal()) return code;
    layBinsBetween(s.timeHistogramLowTime, s.timeHistogramHighTime, configuredBinCount());
    return kSuccess;
}

uint32_t measRunTimeHistogram::enterSamples(const double* x, uint32_t n, double increment,
                                            double firstX, uint32_t* bins) {
    const measSettings& s = settings();
    const double low = s.timeHistogramLowVolts, high = s.timeHistogramHighVolts;
    const double count = bins_->count;
    double* const hits = bins_->data;
    return withBinMap([=](auto binOf) {
        uint32_t* next = bins;
        for (uint32_t i = 0; i < n; ++i) {
            if (!(x[i] > low && x[i] < high)) continue;
            const double q = binOf.quotient(i * increment + firstX);
            if (insideBins(q, count)) {
                const auto bin = static_cast<uint32_t>(q);
                hits[bin] += 1.0;
                *next++ = bin;
            }
        }
        return static_cast<uint32_t>(next - bins);
    });
}

namespace {

// The hits, the sum of the occupied centres and the sum of their squares,
// each centre taken at a scale.
struct HistogramSums {
    double total = 0.0;
    double sx = 0.0;
    double sxx = 0.0;
};

// The first of bins from i on whose count does not truncate to 0, bins when
// none: the walks over the bins pass the empty ones at a comparison each.
uint32_t nextOccupied(const double* counts, uint32_t i, uint32_t bins) {
    while (i < bins && counts[i] < 1.0 && counts[i] > -1.0) ++i;
    return i;
}

// The first of bins from i on whose count is not 0, bins when none.
uint32_t nextNonZero(const double* counts, uint32_t i, uint32_t bins) {
    while (i < bins && counts[i] == 0.0) ++i;
    return i;
}

HistogramSums sumsAt(measHistogram& histogram, const RecordScale& scale) {
    HistogramSums s;
    const std::span<const double> counts = histogram.counts();
    const double* const count = counts.data();
    const auto bins = static_cast<uint32_t>(counts.size());
    for (uint32_t i = nextOccupied(count, 0, bins); i < bins; i = nextOccupied(count, i + 1, bins)) {
        const double c = std::trunc(count[i]);
        const double v = scale.down(histogram.binCentre(i));
        s.total += c;
        s.sx += c * v;
        s.sxx += c * v * v;
    }
    return s;
}

// Centres within [2^-200, 2^200] (or 0) keep every sum, square, product and
// quotient of the statistics normal: scaling them changes no bit.
constexpr double kPlainLow = 0x1p-200;
constexpr double kPlainHigh = 0x1p200;

}  // namespace

double measHistogramMean::compute(const double*, uint32_t, double, double) {
    // Dependency 57 is one of the accumulating histograms.
    auto* histogram = static_cast<measHistogram*>(dependency(57));
    histogram->getValue();
    if (status() != 0) return value;
    const std::span<const double> counts = histogram->counts();
    HistogramSums sums;
    double lowest = 0.0, highest = 0.0, mode = 0.0;
    double fullest = 0.0;
    bool occupied = false;
    double largest = 0.0;
    double smallest = kPlainLow;
    const double* const count = counts.data();
    const auto bins = static_cast<uint32_t>(counts.size());
    for (uint32_t i = nextOccupied(count, 0, bins); i < bins; i = nextOccupied(count, i + 1, bins)) {
        const double c = std::trunc(count[i]);
        const double x = histogram->binCentre(i);
        if (!occupied) lowest = x;
        occupied = true;
        highest = x;
        if (c > fullest) {
            fullest = c;
            mode = x;
        }
        const double magnitude = std::fabs(x);
        largest = std::max(largest, magnitude);
        if (magnitude != 0.0) smallest = std::min(smallest, magnitude);
        sums.total += c;
        sums.sx += c * x;
        sums.sxx += c * x * x;
    }
    // The sums in the domain of the largest occupied centre, so that bins
    // far out (bounds set near ±1.8e308 or 1e-300) neither overflow nor
    // vanish; the plain sums are those sums scaled when the centres allow.
    const RecordScale scale = RecordScale::forMagnitude(largest);
    if (scale.scales()) {
        if (smallest < kPlainLow || largest > kPlainHigh)
            sums = sumsAt(*histogram, scale);
        else
            sums = HistogramSums{sums.total, scale.down(sums.sx), scale.down(scale.down(sums.sxx))};
    }
    if (sums.total < 2) return fail(kTooFewHistogramHits);
    const double scaledMean = sums.sx / sums.total;
    const double mean = scale.up(scaledMean);
    // Rounding can leave the sum of squares a little below zero.
    const double stdev =
        scale.up(std::sqrt(std::max(0.0, (sums.sxx - sums.sx * scaledMean) / (sums.total - 1))));
    dependency(51)->setValue(&stdev);
    dependency(56)->setValue(&lowest);
    dependency(55)->setValue(&highest);
    dependency(54)->setValue(&sums.total);
    dependency(69)->setValue(&mode);
    return mean;
}

double measHistogramMeanPlusStdev::compute(const double*, uint32_t, double, double) {
    const double mean = dependency(50)->getValue();
    const double s = dependency(51)->getValue();
    const double hits = dependency(54)->getValue();
    // Dependency 57 is one of the accumulating histograms.
    auto* histogram = static_cast<measHistogram*>(dependency(57));
    histogram->getValue();
    if (status() != 0) return value;
    // Rank of the median among the hits.
    uint64_t rank = (static_cast<uint64_t>(hits) + 1) / 2;
    double s1 = 0.0, s2 = 0.0, s3 = 0.0;
    const std::span<const double> counts = histogram->counts();
    // mean ± k·s, beyond the range only where the bound truly is.
    const double below1 = measScale::addMultiple(mean, -1, s),
                 above1 = measScale::addMultiple(mean, 1, s);
    const double below2 = measScale::addMultiple(mean, -2, s),
                 above2 = measScale::addMultiple(mean, 2, s);
    const double below3 = measScale::addMultiple(mean, -3, s),
                 above3 = measScale::addMultiple(mean, 3, s);
    const double* const count = counts.data();
    const auto bins = static_cast<uint32_t>(counts.size());
    // An empty bin adds to no share and moves no rank: it is passed unless
    // the rank is 0 (no hits), where the first bin is the median.
    const auto next = [&](uint32_t from) { return rank != 0 ? nextNonZero(count, from, bins) : from; };
    for (uint32_t i = next(0); i < bins; i = next(i + 1)) {
        const double c = count[i];
        const double x = histogram->binCentre(i);
        if (c >= static_cast<double>(rank)) {
            dependency(53)->setValue(&x);
            rank = std::numeric_limits<uint64_t>::max();
        } else {
            rank -= static_cast<uint64_t>(c);
        }
        if (below1 < x && x < above1) {
            s1 += c;
            s2 += c;
            s3 += c;
        } else if (below2 < x && x < above2) {
            s2 += c;
            s3 += c;
        } else if (below3 < x && x < above3) {
            s3 += c;
        }
    }
    const double within2 = 100 * s2 / hits;
    const double within3 = 100 * s3 / hits;
    dependency(59)->setValue(&within2);
    dependency(60)->setValue(&within3);
    return 100 * s1 / hits;
}
