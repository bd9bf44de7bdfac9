/*
 * Puts off allocating the running statistics until a value is taken or room is reserved; until
 * then a flag alone remembers whether a request is pending, and a restart just resets the caller's
 * statistics.
 */
#include "measDeferredRunningStats.h"

#include <new>

#include "MeasStatus.h"

bool measDeferredRunningStats::make() {
    if (running_) return true;
    running_.reset(new (std::nothrow) measRunningStats());
    if (!running_) return false;
    // An object made in the middle of a request missed its beginPending; without this call the
    // later commit or drop would reach it with nothing begun.
    if (pending_) running_->beginPending();
    return true;
}

int32_t measDeferredRunningStats::take(measStats& stats, const measRecordKey& key, double value) {
    if (!make()) return measLibStatus::kOutOfMemory;
    return running_->take(stats, key, value);
}

void measDeferredRunningStats::restart(measStats& stats, const measRecordKey& current) {
    if (running_) {
        running_->restart(stats, current);
        return;
    }
    // No value taken: nothing to keep.
    stats = measStats();
}

int32_t measDeferredRunningStats::reserve(const measRecordKey& first, std::size_t count) {
    if (!make()) return measLibStatus::kOutOfMemory;
    return running_->reserve(first, count);
}

void measDeferredRunningStats::beginPending() {
    pending_ = true;
    if (running_) running_->beginPending();
}

void measDeferredRunningStats::commitPending() {
    pending_ = false;
    if (running_) running_->commitPending();
}

void measDeferredRunningStats::dropPending() {
    pending_ = false;
    if (running_) running_->dropPending();
}
