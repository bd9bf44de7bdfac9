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
        if (!std::isfinite(x[i] - a[i])) a[i] += (0.5 * x[i] - 0.5 * a[i]) / (0.5 * waveforms);
}

#if defined(__SSE2__)
// q + a, where q's NaN is the one a NaN q and a NaN a give (the new
// record's, as addInHalves gives it): the compiler, free to swap the
// operands of an addition, is not given the choice.
inline __m128d addTo(__m128d q, __m128d a) {
    asm("addpd %1, %0" : "+x"(q) : "x"(a));
    return q;
}

// a + (x − a) / w in both lanes.
inline __m128d stepTowards(__m128d a, __m128d x, __m128d w) {
    return addTo(_mm_div_pd(_mm_sub_pd(x, a), w), a);
}
#endif

// The record averaged in as one more waveform, each sample read and
// written once: out[i] := a[i] + (x[i] − a[i]) / waveforms for n samples
// (out apart from a or the same), in the same pass kept[i] := x[i] unless
// kept is null and delivered[i] := out[i] unless delivered is null. Whether
// no result left the range, as the overflow and invalid flags tell: without
// them a difference beyond the range came only from a non-finite x[i] or a
// NaN a[i], whose plain step gives what addPlainly and addInHalves give (the
// infinity, or the NaN). Otherwise the caller takes the record again by
// those two. Written out in pairs of samples where the instructions exist
// (the same operations as the loop without them), so that the copies stay
// in the pass: compilers make loops of their own of them otherwise.
template <bool Copy, bool Deliver>
bool averageStep(double* out, const double* a, const double* x, double* kept, double* delivered,
                 uint32_t n, double waveforms) {
    measMath::RangeFlagsWatch watch;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d w = _mm_set1_pd(waveforms);
    for (const std::size_t fours = n & ~std::size_t{3}; i < fours; i += 4) {
        const __m128d x0 = _mm_loadu_pd(x + i);
        const __m128d x1 = _mm_loadu_pd(x + i + 2);
        if constexpr (Copy) {
            _mm_storeu_pd(kept + i, x0);
            _mm_storeu_pd(kept + i + 2, x1);
        }
        const __m128d s0 = stepTowards(_mm_loadu_pd(a + i), x0, w);
        const __m128d s1 = stepTowards(_mm_loadu_pd(a + i + 2), x1, w);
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
        const __m128d s0 = stepTowards(_mm_load_sd(a + i), x0, w);
        _mm_store_sd(out + i, s0);
        if constexpr (Deliver) _mm_store_sd(delivered + i, s0);
    }
#else
    for (; i < n; ++i) {
        const double v = x[i];
        if constexpr (Copy) kept[i] = v;
        out[i] = a[i] + (v - a[i]) / waveforms;
        if constexpr (Deliver) delivered[i] = out[i];
    }
#endif
    return !watch.end();
}

// averageStep with the copy and the delivery its buffers ask for.
bool averageStepInto(double* out, const double* a, const double* x, double* kept, double* delivered,
                     uint32_t n, double waveforms) {
    if (kept != nullptr)
        return delivered != nullptr ? averageStep<true, true>(out, a, x, kept, delivered, n, waveforms)
                                    : averageStep<true, false>(out, a, x, kept, nullptr, n, waveforms);
    return delivered != nullptr ? averageStep<false, true>(out, a, x, nullptr, delivered, n, waveforms)
                                : averageStep<false, false>(out, a, x, nullptr, nullptr, n, waveforms);
}

// to[i] := from[i] for n samples, written past the caches where the
// instructions exist and to is aligned to 16 bytes (as allocations are): a
// kept copy of a record is read again only when a record is replaced, and
// the lines it would take hold the records and averages in use.
void copyPastCaches(const double* from, double* to, uint32_t n) {
    std::size_t i = 0;
#if defined(__SSE2__)
    if ((reinterpret_cast<std::uintptr_t>(to) & 15) == 0) {
        for (const std::size_t pairs = n & ~std::size_t{1}; i < pairs; i += 2)
            _mm_stream_pd(to + i, _mm_loadu_pd(from + i));
        _mm_sfence();
    }
#endif
    std::copy(from + i, from + n, to + i);
}

}  // namespace

measArrayAverage::Shape measArrayAverage::shapeTaking(uint32_t n, double increment) {
    const auto& entries = records_.entries();
    const measRecordKey& queried = context->queriedKey;
    std::size_t before = entries.size();
    if (auto* entry = records_.find(queried)) before = records_.indexOf(*entry);
    const bool sameAcquisition = !records_.otherAcquisition(queried);
    bool first = true;
    Shape shape{n, increment};
    const auto take = [&](uint32_t count, double spacing) {
        shape.count = std::min(shape.count, count);
        if (first) shape.increment = spacing;
        first = false;
    };
    if (beforeCount_ != 0) take(before_.count, before_.increment);
    for (std::size_t i = 0; i < before; ++i) {
        const auto& entry = entries[i];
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
    records_.keepOnly(context->currentKey);
    before_.count = 0;
    beforeCount_ = 0.0;
    records_.setFolded(records_.kStartAgain);
    if (const int32_t code = foldTo(records_.entries().size())) fail(code);
    computed = false;
}

const double* measArrayAverage::valuesOf(const Record& r) const {
    return r.inSamples ? context->samples->data : r.values.get();
}

bool measArrayAverage::keptInSamples(const double* x, uint32_t n) const {
    // With steps the samples are processed in place and the acquired record
    // is put back into them: only a measurement over samples no step
    // touches may leave its record there.
    return context->samplesChangesTold && context->stepCount == 0 && x == context->samples->data &&
           n == context->samples->count;
}

void measArrayAverage::keep(Record& r, const double* x, uint32_t n, bool inSamples) {
    if (!inSamples) {
        makeRoom(r, n);
        std::copy_n(x, n, r.values.get());
    }
    r.count = n;
    r.inSamples = inSamples;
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
    r.values = std::make_unique_for_overwrite<double[]>(n);
    r.capacity = n;
}

int32_t measArrayAverage::reserveRecords(const measRecordsTaken& taken) {
    const measRecordKey& first = taken.first;
    const uint32_t samples = taken.samples;
    const bool other = records_.otherAcquisition(first);
    auto& entries = records_.entries();
    // Each record taken anew keeps a copy of its values: at once, or (one
    // kept in the samples) when the samples change, which a request that
    // fetches does; a record fetched again into less room than it had takes
    // another, and so does the one the samples hold when they change.
    const std::size_t fresh = records_.newAmong(first, taken.count);
    const bool inPlace = context->samplesChangesTold && context->stepCount == 0;
    std::size_t buffers = inPlace && !taken.fetched ? 0 : fresh;
    for (std::size_t k = 0; k < taken.count && taken.fetched && !other; ++k) {
        const auto* entry =
            records_.find(measRecordKey{first.acquisition, first.record + static_cast<int64_t>(k)});
        if (entry != nullptr && !entry->contribution.inSamples && entry->contribution.capacity < samples)
            ++buffers;
    }
    if (taken.fetched)
        for (const auto& entry : entries)
            if (entry.contribution.inSamples && entry.contribution.capacity < entry.contribution.count)
                ++buffers;
    try {
        entries.reserve((other ? 0 : entries.size()) + fresh);
        std::size_t fitting = 0;
        for (const Record& spare : spare_) fitting += spare.capacity >= samples ? 1 : 0;
        spare_.reserve(spare_.size() + (buffers > fitting ? buffers - fitting : 0));
        for (; fitting < buffers; ++fitting) {
            Record spare;
            spare.values = std::make_unique_for_overwrite<double[]>(samples);
            spare.capacity = samples;
            spare_.push_back(std::move(spare));
        }
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    // The average's own buffers: the first record's, the one the average
    // moves to at a new acquisition (what it holds counts no more then),
    // and room for the average before the acquisition, kept as it is.
    if (value == 0 && array.allocate(samples) != 0) return measLibStatus::kOutOfMemory;
    if (other && value != 0 && before_.allocate(std::min(samples, array.count)) != 0)
        return measLibStatus::kOutOfMemory;
    if (beforeCount_ != 0 && array.reserve(before_.count) != 0) return measLibStatus::kOutOfMemory;
    return measLibStatus::kSuccess;
}

bool measArrayAverage::keepRunning() {
    if (!baseArrayMeas::keepRunning()) return false;
    try {
        if (!kept_) kept_ = std::make_unique<Kept>();
        Kept& kept = *kept_;
        if (kept.array.copyFrom(array) != 0 || kept.before.copyFrom(before_) != 0) return false;
        kept.value = value;
        kept.beforeCount = beforeCount_;
        // A record kept in the samples is kept as a copy: the request may
        // write other records into them.
        kept.records.copyFrom(records_, [&](const Record& from, Record& to) {
            const double* values = valuesOf(from);
            if (values == nullptr) {
                to.values.reset();
                to.capacity = 0;
            } else {
                if (to.values == nullptr || to.capacity < from.count) {
                    to.values = std::make_unique_for_overwrite<double[]>(from.count);
                    to.capacity = from.count;
                }
                std::copy_n(values, from.count, to.values.get());
            }
            to.count = from.count;
            to.firstX = from.firstX;
            to.increment = from.increment;
            to.inSamples = false;
        });
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void measArrayAverage::restoreRunning() {
    baseArrayMeas::restoreRunning();
    Kept& kept = *kept_;
    array.swapWith(kept.array);
    value = kept.value;
    before_.swapWith(kept.before);
    beforeCount_ = kept.beforeCount;
    records_.swap(kept.records);
    computed = false;
}

void measArrayAverage::samplesChanging() {
    auto& entries = records_.entries();
    const auto inSamples = [](const auto& e) { return e.contribution.inSamples; };
    if (std::none_of(entries.begin(), entries.end(), inSamples)) return;
    // A record of another acquisition has been marked since (the caller's
    // acquisitions only ever move on): no record of this one comes again,
    // and the average holds them all. Nothing of them is read any more but
    // their lengths.
    if (records_.otherAcquisition(context->recordKey) && records_.folded() == entries.size()) {
        records_.close();
        for (auto& e : entries) {
            if (!e.contribution.inSamples) continue;
            e.contribution.inSamples = false;
            e.contribution.values.reset();
            e.contribution.capacity = 0;
        }
        return;
    }
    // Otherwise the record stays needed: the samples' record becomes a copy.
    for (auto& e : entries) {
        Record& r = e.contribution;
        if (!r.inSamples) continue;
        r.inSamples = false;
        try {
            makeRoom(r, r.count);
        } catch (const std::bad_alloc&) {
            r.values.reset();
            r.capacity = 0;
        }
        if (r.values == nullptr) {
            // It cannot be replaced any more: the acquisition's next records
            // start a new one, and a request that needs it fails.
            records_.close();
            continue;
        }
        copyPastCaches(context->samples->data, r.values.get(), r.count);
    }
}

int32_t measArrayAverage::add(const double* x, uint32_t n, double firstX, double increment) {
    const double k = value;
    if (k == 0) {
        if (array.allocate(n) != 0) return measLibStatus::kOutOfMemory;  // nothing averaged
        array.count = n;
        array.firstX = firstX;
        array.increment = increment;
        std::fill_n(array.data, n, 0.0);
    }
    const uint32_t count = std::min(n, array.count);
    array.count = count;
    if (!addPlainly(array.data, x, count, k + 1)) addInHalves(array.data, x, count, k + 1);
    value = k + 1;
    return measLibStatus::kSuccess;
}

int32_t measArrayAverage::restoreBefore() {
    value = 0.0;
    array.count = 0;
    if (beforeCount_ != 0) {
        const uint32_t n = before_.count;
        if (array.allocate(n) != 0) return measLibStatus::kOutOfMemory;
        std::copy_n(before_.data, n, array.data);
        array.count = n;
        array.firstX = before_.firstX;
        array.increment = before_.increment;
        value = beforeCount_;
    }
    return measLibStatus::kSuccess;
}

int32_t measArrayAverage::foldTo(std::size_t n) {
    std::size_t folded = records_.folded();
    if (folded > n) {
        if (const int32_t code = restoreBefore()) {
            records_.setFolded(records_.kStartAgain);
            return code;
        }
        folded = 0;
    }
    const auto& entries = records_.entries();
    int32_t code = measLibStatus::kSuccess;
    for (; folded < n; ++folded) {
        const Record& r = entries[folded].contribution;
        const double* values = valuesOf(r);
        code = values != nullptr ? add(values, r.count, r.firstX, r.increment)
                                 : measLibStatus::kOutOfMemory;
        if (code != measLibStatus::kSuccess) break;  // (it added nothing)
    }
    records_.setFolded(folded);
    return code;
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    // As a step it takes its record while the steps run; a request of it
    // answers the average the steps hold.
    if (!context->stepsRunning && context->isStep(this)) return value;
    if (!context->aboutToChangeRunning(this)) {
        fail(measLibStatus::kOutOfMemory);
        return value;
    }
    const measRecordKey& key = context->recordKey;
    const bool inSamples = keptInSamples(x, n);
    auto* entry = records_.find(key);
    double* copy = nullptr;  // the new entry's, when it keeps one
    try {
        if (entry != nullptr) {
            const std::size_t index = records_.indexOf(*entry);
            Record& r = entry->contribution;
            if (entry->input != context->inputGeneration) {
                entry->input = context->inputGeneration;
                const double* held = valuesOf(r);
                const bool same = held != nullptr && r.count == n &&
                                  (held == x || std::memcmp(x, held, sizeof(double) * n) == 0) &&
                                  r.firstX == firstX && r.increment == increment;
                if (!same) {
                    keep(r, x, n, inSamples);
                    r.firstX = firstX;
                    r.increment = increment;
                    // The average held the values it replaces.
                    if (records_.folded() > index) records_.setFolded(records_.kStartAgain);
                } else if (inSamples && r.values == nullptr) {
                    // (A copy of its own, the same values, stays: the
                    // samples need not be copied again when they change.)
                    r.inSamples = true;
                }
            }
            if (const int32_t code = foldTo(index + 1)) fail(code);
            return value;
        }
        if (const int32_t code = foldTo(records_.entries().size())) {
            fail(code);
            return value;
        }
        if (records_.otherAcquisition(key)) {
            if (const int32_t code = enterAcquisition(key, x, n, firstX, increment)) fail(code);
            return value;
        }
        Record r{nullptr, n, 0, firstX, increment, inSamples};
        if (!inSamples) makeRoom(r, n);
        copy = records_.append(key, context->inputGeneration, std::move(r)).contribution.values.get();
    } catch (const std::bad_alloc&) {
        fail(measLibStatus::kOutOfMemory);
        return value;
    }
    const std::size_t records = records_.entries().size();
    // Another record of the acquisition: averaged in in place (while its copy
    // is written, when it keeps one); where a result left the range the
    // average is taken again over the records.
    if (value != 0) {
        const uint32_t count = std::min(n, array.count);
        array.count = count;
        value += 1;
        double* delivered = deliveryBuffer(count);
        const bool plain = averageStepInto(array.data, array.data, x, copy, delivered, count, value);
        if (copy != nullptr) std::copy(x + count, x + n, copy + count);
        if (plain && delivered != nullptr) markDelivered();
        records_.setFolded(plain ? records : records_.kStartAgain);
        if (const int32_t code = foldTo(records)) fail(code);
        return value;
    }
    if (copy != nullptr) std::copy_n(x, n, copy);
    if (const int32_t code = foldTo(records)) fail(code);
    return value;
}

int32_t measArrayAverage::enterAcquisition(const measRecordKey& key, const double* x, uint32_t n,
                                           double firstX, double increment) {
    // The record stays in the samples, or the copy of the former
    // acquisition's first record takes it when it has its length (as it has
    // while the records keep theirs); its values are written as the record
    // is averaged in.
    const bool inSamples = keptInSamples(x, n);
    Record kept{nullptr, n, 0, firstX, increment, inSamples};
    auto& entries = records_.entries();
    const bool reused = !entries.empty() && entries.front().contribution.values != nullptr &&
                        entries.front().contribution.capacity >= n;
    if (!inSamples && !reused) makeRoom(kept, n);
    const uint32_t count = value != 0 ? std::min(n, array.count) : n;
    // The buffer the average moves to. (What it held, the average before the
    // former acquisition, no longer counts: no record of that acquisition
    // comes again.)
    if (value != 0 && before_.allocate(count) != 0) return measLibStatus::kOutOfMemory;
    if (reused) {
        kept.values = std::move(entries.front().contribution.values);
        kept.capacity = entries.front().contribution.capacity;
    }
    double* copy = inSamples ? nullptr : kept.values.get();
    records_.start(key);
    try {
        records_.append(key, context->inputGeneration, std::move(kept));
    } catch (const std::bad_alloc&) {
        records_.clear();  // the record is taken as a new acquisition again
        throw;
    }
    if (value == 0) {
        if (copy != nullptr) std::copy_n(x, n, copy);
        beforeCount_ = 0.0;
        before_.count = 0;
        return foldTo(1);
    }
    records_.setFolded(1);
    array.swapWith(before_);
    beforeCount_ = value;
    array.count = count;
    array.firstX = before_.firstX;
    array.increment = before_.increment;
    value = beforeCount_ + 1;
    double* delivered = deliveryBuffer(count);
    if (averageStepInto(array.data, before_.data, x, copy, delivered, count, value)) {
        if (delivered != nullptr) markDelivered();
    } else {
        std::copy_n(before_.data, count, array.data);
        if (!addPlainly(array.data, x, count, value)) addInHalves(array.data, x, count, value);
    }
    if (copy != nullptr) std::copy(x + count, x + n, copy + count);
    return measLibStatus::kSuccess;
}
