/*
 * Keeps stats equal to a saved base, the totals of earlier acquisitions, plus the first records of
 * the current one. take and restart change the records and then call foldTo, which catches stats
 * up or rebuilds it. How many values are folded is remembered in records_, so the caller must pass
 * the same stats each time, or a copy of it.
 */
#include "measRunningStats.h"

#include <bit>
#include <new>

#include "MeasStatus.h"

namespace {

// A value held needs no memory of its own to be let go of.
constexpr auto kLetGo = [](double&&) {};

}  // namespace

int32_t measRunningStats::take(measStats& stats, const measRecordKey& key, double value) {
    try {
        if (const std::size_t index = records_.indexOf(key); index != records_.kNone) {
            // Compares bits, so a repeated NaN of the same pattern is unchanged, while 0.0 against
            // -0.0 is a change.
            if (std::bit_cast<uint64_t>(records_.at(index).contribution) != std::bit_cast<uint64_t>(value)) {
                bool fresh = false;
                records_.change(index, &fresh).contribution = value;
                // The statistics held the value it replaces.
                if (records_.folded() > index) foldTo(stats, 0);
            }
            foldTo(stats, index + 1);
            return 0;
        }
        if (records_.otherAcquisition(key)) {
            // The old acquisition must be in stats in full before stats is saved as the new base,
            // or later rebuilds would miss values.
            foldTo(stats, records_.size());
            (records_.isPending() ? pendingBefore_ : before_) = stats;
            records_.start(key, kLetGo);
        }
        records_.append(key, 0, value);
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    foldTo(stats, records_.size());
    return 0;
}

void measRunningStats::restart(measStats& stats, const measRecordKey& current) {
    records_.keepOnly(current, kLetGo);
    before_.reset();
    stats = before_;
    foldTo(stats, records_.size());
}

int32_t measRunningStats::reserve(const measRecordKey& first, std::size_t count) {
    try {
        records_.reserve(first, count);
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    return 0;
}

void measRunningStats::beginPending() {
    if (records_.isPending()) return;
    records_.beginPending();
    // While pending, take moves only this copy, so dropPending has no base to restore.
    pendingBefore_ = before_;
}

void measRunningStats::commitPending() {
    if (!records_.isPending()) return;
    records_.commitPending(kLetGo);
    before_ = pendingBefore_;
}

void measRunningStats::dropPending() { records_.dropPending(kLetGo); }

void measRunningStats::foldTo(measStats& stats, std::size_t n) {
    std::size_t folded = records_.folded();
    // A value cannot be taken out of the sums, so going back starts from the base: with 5 folded
    // and n of 3, records 0 to 2 are added again.
    if (folded > n) {
        stats = before();
        folded = 0;
    }
    for (; folded < n; ++folded) stats.add(&records_.at(folded).contribution);
    records_.setFolded(folded);
}
