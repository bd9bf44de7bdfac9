#include "measArrayAverage.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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

// The record averaged in as one more waveform while it is copied, each
// sample read and written once: out[i] := a[i] + (x[i] − a[i]) / waveforms
// and kept[i] := x[i] for n samples (out apart from a or the same). Whether
// no result left the range, as the overflow and invalid flags tell: without
// them a difference beyond the range came only from a non-finite x[i] or a
// NaN a[i], whose plain step gives what addPlainly and addInHalves give (the
// infinity, or the NaN). Otherwise the caller takes the record again by
// those two. Written out in pairs of samples where the instructions exist
// (the same operations as the loop without them), so that the copy stays in
// the pass: compilers make a loop of its own of it otherwise.
bool averageStep(double* out, const double* a, const double* x, double* kept, uint32_t n,
                 double waveforms) {
    measMath::RangeFlagsWatch watch;
    std::size_t i = 0;
#if defined(__SSE2__)
    const __m128d w = _mm_set1_pd(waveforms);
    for (const std::size_t fours = n & ~std::size_t{3}; i < fours; i += 4) {
        const __m128d x0 = _mm_loadu_pd(x + i);
        const __m128d x1 = _mm_loadu_pd(x + i + 2);
        _mm_storeu_pd(kept + i, x0);
        _mm_storeu_pd(kept + i + 2, x1);
        const __m128d a0 = _mm_loadu_pd(a + i);
        const __m128d a1 = _mm_loadu_pd(a + i + 2);
        _mm_storeu_pd(out + i, stepTowards(a0, x0, w));
        _mm_storeu_pd(out + i + 2, stepTowards(a1, x1, w));
    }
    for (; i < n; ++i) {
        const __m128d x0 = _mm_load_sd(x + i);
        _mm_store_sd(kept + i, x0);
        _mm_store_sd(out + i, stepTowards(_mm_load_sd(a + i), x0, w));
    }
#else
    for (; i < n; ++i) {
        const double v = x[i];
        kept[i] = v;
        out[i] = a[i] + (v - a[i]) / waveforms;
    }
#endif
    return !watch.end();
}

// Exchanges the buffers and x axes of two arrays.
void exchange(measArray& a, measArray& b) {
    std::swap(a.data, b.data);
    std::swap(a.capacity, b.capacity);
    std::swap(a.count, b.count);
    std::swap(a.firstX, b.firstX);
    std::swap(a.increment, b.increment);
}

}  // namespace

uint32_t measArrayAverage::outputLength(uint32_t n) {
    return value != 0 ? std::min(array.count, n) : n;
}

double measArrayAverage::outputIncrement(uint32_t, double increment) {
    return value != 0 ? array.increment : increment;
}

void measArrayAverage::resetStats() {
    baseArrayMeas::resetStats();
    records_.keepOnly(context->recordKey);
    before_.count = 0;
    beforeCount_ = 0.0;
    records_.setFolded(records_.kStartAgain);
    if (const int32_t code = foldTo(records_.entries().size())) fail(code);
    computed = false;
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
        code = add(r.values.get(), r.count, r.firstX, r.increment);
        if (code != measLibStatus::kSuccess) break;  // (it added nothing)
    }
    records_.setFolded(folded);
    return code;
}

double measArrayAverage::compute(const double* x, uint32_t n, double increment, double firstX) {
    // As a step it takes its record while the steps run; a request of it
    // answers the average the steps hold.
    if (!context->stepsRunning && context->isStep(this)) return value;
    const measRecordKey& key = context->recordKey;
    auto* entry = records_.find(key);
    double* copy = nullptr;  // the new entry's
    try {
        if (entry != nullptr) {
            const std::size_t index = records_.indexOf(*entry);
            Record& r = entry->contribution;
            if (entry->input != context->inputGeneration) {
                entry->input = context->inputGeneration;
                const bool same = r.count == n &&
                                  std::memcmp(x, r.values.get(), sizeof(double) * n) == 0 &&
                                  r.firstX == firstX && r.increment == increment;
                if (!same) {
                    if (r.count != n) {
                        r.values = std::make_unique_for_overwrite<double[]>(n);
                        r.count = n;
                    }
                    std::copy_n(x, n, r.values.get());
                    r.firstX = firstX;
                    r.increment = increment;
                    // The average held the values it replaces.
                    if (records_.folded() > index) records_.setFolded(records_.kStartAgain);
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
        copy =
            records_
                .append(key, context->inputGeneration,
                        Record{std::make_unique_for_overwrite<double[]>(n), n, firstX, increment})
                .contribution.values.get();
    } catch (const std::bad_alloc&) {
        fail(measLibStatus::kOutOfMemory);
        return value;
    }
    const std::size_t records = records_.entries().size();
    // Another record of the acquisition: averaged in in place while its copy
    // is written; where a result left the range the average is taken again
    // over the records.
    if (value != 0) {
        const uint32_t count = std::min(n, array.count);
        array.count = count;
        value += 1;
        const bool plain = averageStep(array.data, array.data, x, copy, count, value);
        std::copy(x + count, x + n, copy + count);
        records_.setFolded(plain ? records : records_.kStartAgain);
        if (const int32_t code = foldTo(records)) fail(code);
        return value;
    }
    std::copy_n(x, n, copy);
    if (const int32_t code = foldTo(records)) fail(code);
    return value;
}

int32_t measArrayAverage::enterAcquisition(const measRecordKey& key, const double* x, uint32_t n,
                                           double firstX, double increment) {
    // The copy of the former acquisition's first record takes the new
    // record when it has its length (as it has while the records keep
    // theirs); its values are written as the record is averaged in.
    Record kept{nullptr, n, firstX, increment};
    auto& entries = records_.entries();
    const bool reused = !entries.empty() && entries.front().contribution.count == n;
    if (!reused) kept.values = std::make_unique_for_overwrite<double[]>(n);
    const uint32_t count = value != 0 ? std::min(n, array.count) : n;
    // The buffer the average moves to. (What it held, the average before the
    // former acquisition, no longer counts: no record of that acquisition
    // comes again.)
    if (value != 0 && before_.allocate(count) != 0) return measLibStatus::kOutOfMemory;
    if (reused) kept.values = std::move(entries.front().contribution.values);
    double* copy = kept.values.get();
    records_.start(key);
    try {
        records_.append(key, context->inputGeneration, std::move(kept));
    } catch (const std::bad_alloc&) {
        records_.clear();  // the record is taken as a new acquisition again
        throw;
    }
    if (value == 0) {
        std::copy_n(x, n, copy);
        beforeCount_ = 0.0;
        before_.count = 0;
        return foldTo(1);
    }
    records_.setFolded(1);
    exchange(array, before_);
    beforeCount_ = value;
    array.count = count;
    array.firstX = before_.firstX;
    array.increment = before_.increment;
    value = beforeCount_ + 1;
    if (!averageStep(array.data, before_.data, x, copy, count, value)) {
        std::copy_n(before_.data, count, array.data);
        if (!addPlainly(array.data, x, count, value)) addInHalves(array.data, x, count, value);
    }
    std::copy(x + count, x + n, copy + count);
    return measLibStatus::kSuccess;
}
