#include "measArrayAverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "MeasStatus.h"
#include "NonFiniteBit.h"
#include "RangeFlagsWatch.h"
#include "measContext.h"

namespace {

// q + a, where q's NaN is the one a NaN q and a NaN a give (the step's,
// which carries the new record's NaN): the compiler, free to swap the
// operands of an addition, is not given the choice, which it makes
// differently as it optimises.
#if defined(__SSE2__)
inline double addTo(double q, double a) {
    asm("addsd %1, %0" : "+x"(q) : "x"(a));
    return q;
}

// In both lanes.
inline __m128d addTo(__m128d q, __m128d a) {
    asm("addpd %1, %0" : "+x"(q) : "x"(a));
    return q;
}

// a + (x − a) / w in both lanes.
inline __m128d stepTowards(__m128d a, __m128d x, __m128d w) {
    return addTo(_mm_div_pd(_mm_sub_pd(x, a), w), a);
}
#else
inline double addTo(double q, double a) { return q + a; }
#endif

// a[i] += (x[i] − a[i]) / waveforms for n samples, except where the
// difference is beyond the range: such a sample keeps its value (a zero may
// turn +0, which the non-finite x[i] it faces then outweighs). Whether every
// difference was finite. The loop vectorises.
bool addPlainly(double* a, const double* x, uint32_t n, double waveforms) {
    uint64_t marks = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const double d = x[i] - a[i];
        const uint64_t mark = measMath::nonFiniteMark(d);
        marks |= mark;
        // All ones where d is finite, zero where it is not: the step then is +0.
        const uint64_t keep = (mark >> 63) - 1;
        a[i] += std::bit_cast<double>(std::bit_cast<uint64_t>(d / waveforms) & keep);
    }
    return !measMath::anyNonFinite(marks);
}

// After addPlainly: a[i] += (x[i] − a[i]) / waveforms taken in halves where
// the difference is beyond the range. A sample addPlainly moved lies between
// its former value and x[i], so its difference stays finite and it is left.
void addInHalves(double* a, const double* x, uint32_t n, double waveforms) {
    for (uint32_t i = 0; i < n; ++i)
        if (!std::isfinite(x[i] - a[i]))
            a[i] = addTo((0.5 * x[i] - 0.5 * a[i]) / (0.5 * waveforms), a[i]);
}

// The record averaged in as one more waveform, each sample read and
// written once: out[i] := a[i] + (x[i] − a[i]) / waveforms for n samples
// (out apart from a or the same; a null a an average of none, its values
// +0, which waveforms 1 then steps from as the fold from zeros does: −0
// turns +0, a NaN's payload and sign stay, quieted), in the same pass
// kept[i] := x[i] unless kept is null and delivered[i] := out[i] unless
// delivered is null. Whether
// no result left the range, as the overflow and invalid flags tell: without
// them a difference beyond the range came only from a non-finite x[i] or a
// NaN a[i], whose plain step gives what addPlainly and addInHalves give (the
// infinity, or the NaN). Otherwise the caller takes the record again by
// those two. Written out in pairs of samples where the instructions exist
// (the same operations as the loop without them), so that the copies stay
// in the pass: compilers make loops of their own of them otherwise.
#if defined(__SSE2__)
// The samples from which a record's copy is written past the caches.
constexpr uint32_t kStreamedCopy = 1u << 16;
#endif

template <bool Copy, bool Deliver, bool FromZero>
bool averageStep(double* out, const double* a, const double* x, double* kept, double* delivered,
                 uint32_t n, double waveforms) {
    measMath::RangeFlagsWatch watch;
    std::size_t i = 0;
#if defined(__SSE2__)
    // A large record's copy is written past the caches where it is aligned
    // to 16 bytes (as allocations are): it is read again only when the
    // record is replaced, and the lines it would take hold the record and
    // the averages in use.
    const bool streamed = Copy && n >= kStreamedCopy && (reinterpret_cast<std::uintptr_t>(kept) & 15) == 0;
    const __m128d w = _mm_set1_pd(waveforms);
    for (const std::size_t fours = n & ~std::size_t{3}; i < fours; i += 4) {
        const __m128d x0 = _mm_loadu_pd(x + i);
        const __m128d x1 = _mm_loadu_pd(x + i + 2);
        if constexpr (Copy) {
            if (streamed) {
                _mm_stream_pd(kept + i, x0);
                _mm_stream_pd(kept + i + 2, x1);
            } else {
                _mm_storeu_pd(kept + i, x0);
                _mm_storeu_pd(kept + i + 2, x1);
            }
        }
        const __m128d s0 = stepTowards(FromZero ? _mm_setzero_pd() : _mm_loadu_pd(a + i), x0, w);
        const __m128d s1 = stepTowards(FromZero ? _mm_setzero_pd() : _mm_loadu_pd(a + i + 2), x1, w);
        _mm_storeu_pd(out + i, s0);
        _mm_storeu_pd(out + i + 2, s1);
        if constexpr (Deliver) {
            _mm_storeu_pd(delivered + i, s0);
            _mm_storeu_pd(delivered + i + 2, s1);
        }
    }
    for (; i < n; ++i) {
        const __m128d x0 = _mm_load_sd(x + i);
        if constexpr (Copy) _mm_store_sd(kept + i, x0);
        const __m128d s0 = stepTowards(FromZero ? _mm_setzero_pd() : _mm_load_sd(a + i), x0, w);
        _mm_store_sd(out + i, s0);
        if constexpr (Deliver) _mm_store_sd(delivered + i, s0);
    }
    if (streamed) _mm_sfence();
#else
    for (; i < n; ++i) {
        const double v = x[i];
        if constexpr (Copy) kept[i] = v;
        const double from = FromZero ? 0.0 : a[i];
        out[i] = addTo((v - from) / waveforms, from);
        if constexpr (Deliver) delivered[i] = out[i];
    }
#endif
    return !watch.end();
}

// averageStep with the copy and the delivery its buffers ask for.
template <bool FromZero>
bool averageStepFrom(double* out, const double* a, const double* x, double* kept, double* delivered,
                     uint32_t n, double waveforms) {
    if (kept != nullptr)
        return delivered != nullptr ? averageStep<true, true, FromZero>(out, a, x, kept, delivered, n, waveforms)
                                    : averageStep<true, false, FromZero>(out, a, x, kept, nullptr, n, waveforms);
    return delivered != nullptr ? averageStep<false, true, FromZero>(out, a, x, nullptr, delivered, n, waveforms)
                                : averageStep<false, false, FromZero>(out, a, x, nullptr, nullptr, n, waveforms);
}

bool averageStepInto(double* out, const double* a, const double* x, double* kept, double* delivered,
                     uint32_t n, double waveforms) {
    return a != nullptr ? averageStepFrom<false>(out, a, x, kept, delivered, n, waveforms)
                        : averageStepFrom<true>(out, nullptr, x, kept, delivered, n, waveforms);
}

// a[i] := a[i] + (x[i] − a[i]) / waveforms for n samples, the values
// addPlainly and addInHalves give, and delivered[i] := a[i] unless delivered
// is null. A block of samples at a time is stepped plainly (averageStep)
// into a block of its own, which becomes a's where no result of it left the
// range; otherwise the two take a's block. (Each sample's step is its own,
// so a block taken either way gives what the whole record would.)
void addInBlocks(double* a, const double* x, double* delivered, uint32_t n, double waveforms) {
    constexpr uint32_t kBlock = 512;
    alignas(64) double block[kBlock];
    for (uint32_t start = 0; start < n; start += kBlock) {
        const uint32_t m = std::min(kBlock, n - start);
        double* to = a + start;
        double* out = delivered != nullptr ? delivered + start : nullptr;
        if (averageStepInto(block, to, x + start, nullptr, out, m, waveforms)) {
            std::copy_n(block, m, to);
            continue;
        }
        if (!addPlainly(to, x + start, m, waveforms)) addInHalves(to, x + start, m, waveforms);
        if (out != nullptr) std::copy_n(to, m, out);
    }
}

}  // namespace

measArrayAverage::Shape measArrayAverage::shapeTaking(uint32_t n, double increment) {
    const measRecordKey& queried = context->queriedKey;
    std::size_t preceding = records_.size();
    if (const std::size_t index = records_.indexOf(queried); index != records_.kNone) preceding = index;
    const bool sameAcquisition = !records_.otherAcquisition(queried);
    Shape shape{n, increment};
    // A record after every one taken, none taken again before it: the
    // average folds them all, and its own length is the least of theirs.
    const bool takesAgain = sameAcquisition && context->queriedAgainFrom < queried.record;
    if (preceding == records_.size() && !takesAgain && records_.folded() == preceding) {
        if (waveforms() != 0) shape = Shape{std::min(n, average().count), average().increment};
        return shape;
    }
    bool first = true;
    const auto take = [&](uint32_t count, double spacing) {
        shape.count = std::min(shape.count, count);
        if (first) shape.increment = spacing;
        first = false;
    };
    if (beforeCount() != 0) take(before().count, before().increment);
    for (std::size_t i = 0; i < preceding; ++i) {
        const auto& entry = records_.at(i);
        const bool takenAgain = sameAcquisition && entry.record >= context->queriedAgainFrom &&
                                entry.record < queried.record;
        if (takenAgain) {
            take(n, increment);
        } else {
            take(entry.contribution.count, entry.contribution.increment);
        }
    }
    return shape;
}

uint32_t measArrayAverage::outputLength(uint32_t n) { return shapeTaking(n, 0.0).count; }

double measArrayAverage::outputIncrement(uint32_t n, double increment) {
    return shapeTaking(n, increment).increment;
}

void measArrayAverage::resetStats() {
    baseArrayMeas::resetStats();
    records_.keepOnly(context->currentKey, [this](Record&& r) { retire(std::move(r)); });
    beforeToWrite().count = 0;
    beforeCount() = 0.0;
    records_.setFolded(records_.kStartAgain);
    if (const int32_t code = foldTo(records_.size())) fail(code);
    computed = false;
}

void measArrayAverage::makeRoom(Record& r, uint32_t n) {
    if (r.values != nullptr && r.capacity >= n) return;
    for (auto spare = spare_.rbegin(); spare != spare_.rend(); ++spare) {
        if (spare->capacity < n) continue;
        r.values = std::move(spare->values);
        r.capacity = spare->capacity;
        spare_.erase(std::next(spare).base());
        return;
    }
    r.values = newValues(n);
    r.capacity = n;
}

measArrayAverage::Values measArrayAverage::newValues(uint32_t n) {
    const std::size_t room = std::max<std::size_t>(n, 1);
    Values values(measMath::allocateDoubles(room), FreeValues{room});
    if (values == nullptr) throw std::bad_alloc();
    return values;
}

void measArrayAverage::retire(Record&& r) {
    if (r.values == nullptr) return;
    try {
        spare_.push_back(std::move(r));
    } catch (const std::bad_alloc&) {
        // (Its memory is let go.)
    }
}

int32_t measArrayAverage::reserveRecords(const measRecordsTaken& taken) {
    const measRecordKey& first = taken.first;
    const uint32_t samples = taken.samples;
    const bool other = records_.otherAcquisition(first);
    // Each record taken anew keeps a copy of its values; a record fetched
    // again into less room than it had takes another.
    std::size_t buffers = records_.newAmong(first, taken.count);
    for (std::size_t k = 0; k < taken.count && taken.fetched && !other; ++k) {
        const std::size_t index =
            records_.indexOf(measRecordKey{first.acquisition, first.record + static_cast<int64_t>(k)});
        if (index != records_.kNone && records_.at(index).contribution.capacity < samples) ++buffers;
    }
    try {
        records_.reserve(first, taken.count);
        std::size_t fitting = 0;
        for (const Record& spare : spare_) fitting += spare.capacity >= samples ? 1 : 0;
        // A new acquisition's records take the former ones' buffers.
        if (other)
            for (std::size_t i = 0; i < records_.size(); ++i)
                fitting += records_.at(i).contribution.capacity >= samples ? 1 : 0;
        spare_.reserve(spare_.size() + (other ? records_.size() : 0) +
                       (buffers > fitting ? buffers - fitting : 0));
        // Each new buffer takes the place of a spare too small for these
        // records where there is one, so that records growing from one
        // acquisition to the next leave no more buffers than records behind.
        std::size_t small = 0;
        for (; fitting < buffers; ++fitting) {
            Record spare;
            spare.values = newValues(samples);
            spare.capacity = samples;
            while (small < spare_.size() && spare_[small].capacity >= samples) ++small;
            if (small < spare_.size())
                spare_[small] = std::move(spare);
            else
                spare_.push_back(std::move(spare));
        }
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    // The average's own buffers: the first record's, the one the average
    // moves to at a new acquisition (what it holds counts no more then),
    // and room for the average before the acquisition, kept as it is.
    Totals& slot = pendingTotals_ ? working_ : held_;
    if (waveforms() == 0 && slot.average.allocate(samples) != 0) return measLibStatus::kOutOfMemory;
    if (other && waveforms() != 0 && slot.before.allocate(std::min(samples, average().count)) != 0)
        return measLibStatus::kOutOfMemory;
    if (beforeCount() != 0 && (pendingTotals_ && !ownAverage_ ? slot.average.allocate(before().count)
                                                             : slot.average.reserve(before().count)) != 0)
        return measLibStatus::kOutOfMemory;
    return measLibStatus::kSuccess;
}

bool measArrayAverage::beginPending() {
    if (!baseArrayMeas::beginPending()) return false;
    records_.beginPending();
    working_.waveforms = held_.waveforms;
    working_.beforeCount = held_.beforeCount;
    ownAverage_ = false;
    ownBefore_ = false;
    pendingTotals_ = true;
    return true;
}

void measArrayAverage::commitPending() {
    baseArrayMeas::commitPending();
    records_.commitPending([this](Record&& r) { retire(std::move(r)); });
    // The request's totals become the held ones (the held buffers serve the
    // next request).
    if (ownAverage_) held_.average.swapWith(working_.average);
    if (ownBefore_) held_.before.swapWith(working_.before);
    held_.waveforms = working_.waveforms;
    held_.beforeCount = working_.beforeCount;
    pendingTotals_ = false;
}

void measArrayAverage::dropPending() {
    baseArrayMeas::dropPending();
    records_.dropPending([this](Record&& r) { retire(std::move(r)); });
    pendingTotals_ = false;
}

measArray* measArrayAverage::averageToChange() {
    if (!pendingTotals_) return &held_.average;
    if (!ownAverage_) {
        if (working_.average.copyFrom(held_.average) != 0) return nullptr;
        ownAverage_ = true;
    }
    return &working_.average;
}

measArray& measArrayAverage::averageToWrite() {
    if (!pendingTotals_) return held_.average;
    ownAverage_ = true;
    return working_.average;
}

measArray& measArrayAverage::beforeToWrite() {
    if (!pendingTotals_) return held_.before;
    ownBefore_ = true;
    return working_.before;
}

int32_t measArrayAverage::add(const double* x, uint32_t n, double firstX, double increment,
                              bool deliver) {
    const double k = waveforms();
    if (k == 0) return startAverage(x, n, firstX, increment, nullptr, deliver);
    measArray* a = averageToChange();
    if (a == nullptr) return measLibStatus::kOutOfMemory;
    const uint32_t count = std::min(n, a->count);
    a->count = count;
    double* delivered = deliver ? deliveryBuffer(count) : nullptr;
    addInBlocks(a->data, x, delivered, count, k + 1);
    if (delivered != nullptr) markDelivered();
    waveforms() = k + 1;
    return measLibStatus::kSuccess;
}

int32_t measArrayAverage::startAverage(const double* x, uint32_t n, double firstX, double increment,
                                       double* kept, bool deliver) {
    measArray& a = averageToWrite();
    a.count = 0;
    if (a.allocate(n) != 0) return measLibStatus::kOutOfMemory;  // nothing averaged
    a.count = n;
    a.firstX = firstX;
    a.increment = increment;
    waveforms() = 1.0;
    double* delivered = deliver ? deliveryBuffer(n) : nullptr;
    if (averageStepInto(a.data, nullptr, x, kept, delivered, n, 1.0)) {
        if (delivered != nullptr) markDelivered();
    } else {
        // (A signalling NaN raised the invalid flag.)
        std::fill_n(a.data, n, 0.0);
        if (!addPlainly(a.data, x, n, 1.0)) addInHalves(a.data, x, n, 1.0);
    }
    return measLibStatus::kSuccess;
}

int32_t measArrayAverage::restoreBefore() {
    waveforms() = 0.0;
    measArray& a = averageToWrite();
    a.count = 0;
    if (beforeCount() != 0) {
        const measArray& b = before();
        const uint32_t n = b.count;
        if (a.allocate(n) != 0) return measLibStatus::kOutOfMemory;
        std::copy_n(b.data, n, a.data);
        a.count = n;
        a.firstX = b.firstX;
        a.increment = b.increment;
        waveforms() = beforeCount();
    }
    return measLibStatus::kSuccess;
}

int32_t measArrayAverage::foldTo(std::size_t n, bool deliver) {
    std::size_t folded = records_.folded();
    if (folded > n) {
        if (const int32_t code = restoreBefore()) {
            records_.setFolded(records_.kStartAgain);
            return code;
        }
        folded = 0;
    }
    int32_t code = measLibStatus::kSuccess;
    for (; folded < n; ++folded) {
        const Record& r = records_.at(folded).contribution;
        code = r.values != nullptr
                   ? add(r.values.get(), r.count, r.firstX, r.increment, deliver && folded + 1 == n)
                   : measLibStatus::kOutOfMemory;
        if (code != measLibStatus::kSuccess) break;  // (it added nothing)
    }
    records_.setFolded(folded);
    return code;
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    // As a step it takes its record while the steps run; a request of it
    // answers the average the steps hold.
    if (!context->stepsRunning && context->isStep(this)) return waveforms();
    if (!context->aboutToChangeRunning(this)) {
        fail(measLibStatus::kOutOfMemory);
        return waveforms();
    }
    const measRecordKey& key = context->recordKey;
    const std::size_t index = records_.indexOf(key);
    double* copy = nullptr;  // the new entry's
    try {
        if (index != records_.kNone) {
            if (records_.at(index).input != context->inputGeneration) {
                const Record& held = records_.at(index).contribution;
                const bool same = held.values != nullptr && held.count == n &&
                                  std::memcmp(x, held.values.get(), sizeof(double) * n) == 0 &&
                                  held.firstX == firstX && held.increment == increment;
                bool fresh = false;
                auto& entry = records_.change(index, &fresh);
                Record& r = entry.contribution;
                // (A replacement takes the values anew: the same ones, or
                // those that replace them.)
                if (!same || fresh) {
                    makeRoom(r, n);
                    std::copy_n(x, n, r.values.get());
                    r.count = n;
                    r.firstX = firstX;
                    r.increment = increment;
                }
                entry.input = context->inputGeneration;
                // The average held the values it replaces.
                if (!same && records_.folded() > index) records_.setFolded(records_.kStartAgain);
            }
            if (const int32_t code = foldTo(index + 1, true)) fail(code);
            return waveforms();
        }
        if (const int32_t code = foldTo(records_.size())) {
            fail(code);
            return waveforms();
        }
        if (records_.otherAcquisition(key)) {
            if (const int32_t code = enterAcquisition(key, x, n, firstX, increment)) fail(code);
            return waveforms();
        }
        Record r{nullptr, n, 0, firstX, increment};
        makeRoom(r, n);
        copy = records_.append(key, context->inputGeneration, std::move(r)).contribution.values.get();
    } catch (const std::bad_alloc&) {
        fail(measLibStatus::kOutOfMemory);
        return waveforms();
    }
    const std::size_t records = records_.size();
    // Another record of the acquisition: averaged in in place while its copy
    // is written; where a result left the range the average is taken again
    // over the records.
    if (waveforms() != 0) {
        // (A request's first change steps from the held average into its own.)
        const measArray& from = average();
        const uint32_t count = std::min(n, from.count);
        measArray* to = averageToStep(count);
        if (to == nullptr) {
            fail(measLibStatus::kOutOfMemory);
            return waveforms();
        }
        to->count = count;
        waveforms() += 1;
        double* delivered = deliveryBuffer(count);
        const bool plain = averageStepInto(to->data, from.data, x, copy, delivered, count, waveforms());
        std::copy(x + count, x + n, copy + count);
        if (plain && delivered != nullptr) markDelivered();
        records_.setFolded(plain ? records : records_.kStartAgain);
        if (const int32_t code = foldTo(records)) fail(code);
        return waveforms();
    }
    std::copy_n(x, n, copy);
    if (const int32_t code = foldTo(records)) fail(code);
    return waveforms();
}

measArray* measArrayAverage::averageToStep(uint32_t count) {
    if (!pendingTotals_) return &held_.average;
    if (ownAverage_) return &working_.average;
    measArray& own = working_.average;
    if (own.allocate(count) != 0) return nullptr;
    own.firstX = held_.average.firstX;
    own.increment = held_.average.increment;
    own.count = count;
    ownAverage_ = true;
    return &own;
}

int32_t measArrayAverage::enterAcquisition(const measRecordKey& key, const double* x, uint32_t n,
                                           double firstX, double increment) {
    const double k = waveforms();
    const uint32_t count = k != 0 ? std::min(n, average().count) : n;
    // The buffer the average moves to. (What it held, the average before the
    // former acquisition, no longer counts: no record of that acquisition
    // comes again.) A request's own totals take a copy of the held average
    // as their average before the acquisition.
    Totals& slot = pendingTotals_ ? working_ : held_;
    const bool copied = pendingTotals_ && !ownAverage_;
    if (k != 0) {
        const int32_t room = copied ? (slot.before.copyFrom(held_.average) != 0 ? 1 : slot.average.allocate(count))
                                    : slot.before.allocate(count);
        if (room != 0) return measLibStatus::kOutOfMemory;
    }
    // The former acquisition's records give their buffers to the next ones;
    // the record's values are written as it is averaged in.
    const auto retiring = [this](Record&& r) { retire(std::move(r)); };
    spare_.reserve(spare_.size() + records_.size());
    records_.start(key, retiring);
    Record kept{nullptr, n, 0, firstX, increment};
    double* copy = nullptr;
    try {
        makeRoom(kept, n);
        copy = kept.values.get();
        records_.append(key, context->inputGeneration, std::move(kept));
    } catch (const std::bad_alloc&) {
        records_.clear(retiring);  // the record is taken as a new acquisition again
        throw;
    }
    if (k == 0) {
        beforeCount() = 0.0;
        beforeToWrite().count = 0;
        // (The request's array is written from the average afterwards: written
        // in this pass, later copies of a large average into it took longer.)
        const int32_t code = startAverage(x, n, firstX, increment, copy, false);
        if (code != measLibStatus::kSuccess) std::copy_n(x, n, copy);  // (the entry keeps its values)
        records_.setFolded(code == measLibStatus::kSuccess ? 1 : 0);
        return code;
    }
    records_.setFolded(1);
    if (!copied) slot.average.swapWith(slot.before);
    ownAverage_ = ownBefore_ = pendingTotals_;
    measArray& a = slot.average;
    const measArray& b = slot.before;
    beforeCount() = k;
    a.count = count;
    a.firstX = b.firstX;
    a.increment = b.increment;
    waveforms() = k + 1;
    double* delivered = deliveryBuffer(count);
    if (averageStepInto(a.data, b.data, x, copy, delivered, count, waveforms())) {
        if (delivered != nullptr) markDelivered();
    } else {
        std::copy_n(b.data, count, a.data);
        if (!addPlainly(a.data, x, count, waveforms())) addInHalves(a.data, x, count, waveforms());
    }
    std::copy(x + count, x + n, copy + count);
    return measLibStatus::kSuccess;
}
