/*
 * Keeps a measurement's value until the record changes or the value is invalidated, and feeds it
 * to running statistics. evaluate runs the preprocessor, lends the caller's buffer to the
 * context's result, takes the value through getValue and then updates the statistics; measurements
 * that need each other's values call getValue alone and so add nothing to them. Status, samples,
 * settings and result belong to the shared context, and a nonzero status stops further computing.
 * A request can work on a pending copy of the statistics, which endPending commits or drops.
 */
#include "baseMeas.h"

#include <algorithm>
#include <new>
#include <utility>

#include "MeasStatus.h"
#include "RecordScale.h"
#include "measContext.h"

using namespace measLibStatus;

baseMeas::~baseMeas() = default;

int32_t baseMeas::attach(measContext* ctx, baseMeas* defaultObject, uint32_t dependencyCount) {
    context = ctx;
    dependencies.reset(dependencyCount, defaultObject);
    return 0;
}

int32_t baseMeas::createStats(int32_t mode) {
    // The old statistics go first, so an invalid mode leaves none behind.
    stats.reset();
    if (mode != 1) return kStatisticsModeInvalid;
    stats.reset(new (std::nothrow) measStats());
    return stats ? kSuccess : kOutOfMemory;
}

int32_t baseMeas::addDependency(int32_t key, baseMeas* object) {
    status() = dependencies.insert(key, object) == 0 ? kSuccess : kOutOfMemory;
    return status();
}

double baseMeas::getValue() {
    if (status() != 0) return 1.0;
    if (current()) return value;
    // Marked before compute runs: a dependency that asks for this value meanwhile gets the held
    // one instead of starting compute again without end. A failure below takes the mark back, so
    // the next request computes anew.
    markComputed();
    const measArray& s = samples();
    value = compute(s.data, s.count, s.increment, s.firstX);
    if (status() != 0) computed = false;
    return value;
}

double baseMeas::evaluate(uint32_t capacity, double* buffer, uint32_t* outCount, double* outFirstX,
                          double* outIncrement) {
    if (context->preprocessor != nullptr) context->preprocessor->getValue();
    if (status() != 0) return 1.0;
    measArray& r = result();
    // The buffer must be in place before getValue, which is where array measurements fill it.
    r.data = buffer;
    r.capacity = capacity;
    getValue();
    if (outCount != nullptr && outFirstX != nullptr && outIncrement != nullptr) {
        *outFirstX = r.firstX;
        *outIncrement = r.increment;
        // The outputs are set even when the computation failed. A length of 1000 with capacity 400
        // reports 400; the buffer is then let go, so later computations do not write into the
        // caller's memory.
        const uint32_t n = outputLength(samples().count);
        *outCount = n > capacity ? capacity : n;
        r.data = nullptr;
        r.capacity = 0;
    }
    if (status() != 0) return 1.0;
    // One value an acquired record: a repeated request adds nothing, a value
    // computed again for the record (new settings, steps or window) replaces
    // the one it gave.
    if (!context->aboutToChangeRunning(this)) {
        status() = kOutOfMemory;
        return 1.0;
    }
    // From here on a failure concerns the statistics only: the value is still returned, with the
    // code in the status.
    if (statsNow() == nullptr) status() = makeStats(settings().statisticsMode);
    if (measStats* now = statsNow()) {
        if (const int32_t code = statsRecords.take(*now, context->recordKey, value)) status() = code;
    }
    return value;
}

void baseMeas::getStats(double* mean, double* stdev, double* min, double* max, int32_t* count) {
    if (status() != 0) return;
    if (const measStats* now = statsNow()) {
        now->results(mean, stdev, min, max, count);
    } else {
        status() = kStatisticsMissing;
    }
}

void baseMeas::invalidate() { computed = false; }

int32_t baseMeas::reserveRecords(const measRecordsTaken&) { return kSuccess; }

int32_t baseMeas::reserveStatistics(const measRecordKey& first, std::size_t count) {
    if (!stats) {
        // Settings that make none are refused as the computation refuses them.
        if (createStats(settings().statisticsMode) == kOutOfMemory) return kOutOfMemory;
        if (!stats) return kSuccess;
    }
    return statsRecords.reserve(first, count);
}

int32_t baseMeas::makeStats(int32_t mode) {
    if (!pending_) return createStats(mode);
    if (mode != 1) return kStatisticsModeInvalid;
    // During a request the new statistics are made in the pending object and stats stays as it
    // was. An object left from an earlier request is used again, hence the reset below.
    if (!pendingStats_) {
        pendingStats_.reset(new (std::nothrow) measStats());
        if (!pendingStats_) return kOutOfMemory;
    }
    pendingStats_->reset();
    pendingHasStats_ = true;
    return kSuccess;
}

bool baseMeas::beginPendingOnce() {
    // Copying a second time within a request would overwrite what the pending statistics have
    // gathered since the first.
    if (!pending_) pending_ = beginPending();
    return pending_;
}

void baseMeas::endPending(bool commit) {
    if (!pending_) return;
    if (commit) {
        commitPending();
    } else {
        dropPending();
    }
    pending_ = false;
}

bool baseMeas::beginPending() {
    pendingHasStats_ = stats != nullptr;
    if (stats) {
        if (!pendingStats_) {
            pendingStats_.reset(new (std::nothrow) measStats());
            // Leaves before statsRecords is begun, so pending_ stays false and endPending has
            // nothing to do.
            if (!pendingStats_) return false;
        }
        *pendingStats_ = *stats;
    }
    statsRecords.beginPending();
    return true;
}

void baseMeas::commitPending() {
    if (pendingHasStats_) {
        if (!stats) {
            // Without statistics so far, the pending object itself becomes them; otherwise its
            // contents are copied and it stays allocated for the next request.
            stats.swap(pendingStats_);
        } else {
            *stats = *pendingStats_;
        }
    }
    pendingHasStats_ = false;
    statsRecords.commitPending();
}

void baseMeas::dropPending() {
    pendingHasStats_ = false;
    statsRecords.dropPending();
    // Nothing computed in the request stands.
    computed = false;
}

void baseMeas::resetStats() {
    if (stats) statsRecords.restart(*stats, context->currentKey);
}

void baseMeas::setValue(const double* x) {
    value = *x;
    // Once marked, the next getValue for this record returns the delivered value without
    // computing. After a failure the number is stored but not marked.
    if (status() == 0) markComputed();
}

uint32_t baseMeas::elementCount() {
    // A single value has no elements; the array measurements override the count and both readers.
    status() = kNotSupported;
    return 1;
}

double baseMeas::valueAt(uint32_t) {
    status() = kNotSupported;
    return 1.0;
}

double baseMeas::xAt(uint32_t) {
    status() = kNotSupported;
    return 1.0;
}

bool baseMeas::current() const {
    // A changed record generation makes each held value stale without a visit to its measurement.
    return computed && generation == context->recordGeneration;
}

void baseMeas::markComputed() {
    computed = true;
    generation = context->recordGeneration;
}

int32_t& baseMeas::status() const { return context->status; }
const measSettings& baseMeas::settings() const { return *context->settings; }
measArray& baseMeas::samples() const { return *context->samples; }
measArray& baseMeas::result() const { return context->result; }

double baseMeas::fail(int32_t code) const {
    // The first failure is kept, so a follow-up failure does not hide its cause. The 1.0 lets
    // callers write return fail(code).
    if (status() == 0) status() = code;
    return 1.0;
}

double baseArrayMeas::getValue() {
    // Cleared so that a flag from an earlier run cannot suppress the copy below. When the value is
    // still current compute does not run, the flag stays false and the elements are copied from
    // the held array.
    delivered_ = false;
    const double v = baseMeas::getValue();
    const bool delivered = delivered_;
    delivered_ = false;
    if (status() == 0) {
        // Array dependencies computed inside the call above write to the same shared result, so
        // this measurement's shape and elements must go in last. The count is the full one, even
        // where the capacity cuts the copy short.
        const measArray& a = arrayNow();
        measArray& r = result();
        r.count = a.count;
        r.firstX = a.firstX;
        r.increment = a.increment;
        if (!delivered && r.data != nullptr && a.data != nullptr)
            std::copy_n(a.data, std::min(a.count, r.capacity), r.data);
    }
    return v;
}

double* baseArrayMeas::deliveryBuffer(uint32_t count) const {
    // Null unless the buffer holds all count elements; a shorter one is filled by the clipped copy
    // in getValue.
    const measArray& r = result();
    return r.data != nullptr && r.capacity >= count ? r.data : nullptr;
}

uint32_t baseArrayMeas::elementCount() {
    return current() ? arrayNow().count : 0;
}

// The readers take the count first: a value computed before the record
// changed counts no elements, and each element is read without the check.
double baseArrayMeas::valueAt(uint32_t i) {
    const measArray& a = arrayNow();
    return computed && i < a.count ? a.data[i] : 0.0;
}

double baseArrayMeas::xAt(uint32_t i) {
    // Points far out may reach beyond the range from the first one (the
    // histograms take their bin centres in their own scaled domain).
    const measArray& a = arrayNow();
    return measScale::addMultiple(a.firstX, i, a.increment);
}
