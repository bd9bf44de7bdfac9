#include "measRunningStats.h"

#include <bit>
#include <new>

#include "MeasStatus.h"

int32_t measRunningStats::take(measStats& stats, const measRecordKey& key, double value) {
    if (auto* entry = records_.find(key)) {
        const std::size_t index = records_.indexOf(*entry);
        if (std::bit_cast<uint64_t>(entry->contribution) != std::bit_cast<uint64_t>(value)) {
            entry->contribution = value;
            // The statistics held the value it replaces.
            if (records_.folded() > index) foldTo(stats, 0);
        }
        foldTo(stats, index + 1);
        return 0;
    }
    try {
        if (records_.otherAcquisition(key)) {
            foldTo(stats, records_.entries().size());
            before_ = stats;
            records_.start(key);
        }
        records_.append(key, 0, value);
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    foldTo(stats, records_.entries().size());
    return 0;
}

void measRunningStats::restart(measStats& stats, const measRecordKey& current) {
    records_.keepOnly(current);
    before_.reset();
    stats = before_;
    foldTo(stats, records_.entries().size());
}

int32_t measRunningStats::reserve(const measRecordKey& first, std::size_t count) {
    // Another acquisition's records start the entries anew.
    const std::size_t fresh = records_.newAmong(first, count);
    const std::size_t kept = records_.otherAcquisition(first) ? 0 : records_.entries().size();
    try {
        records_.entries().reserve(kept + fresh);
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    return 0;
}

void measRunningStats::foldTo(measStats& stats, std::size_t n) {
    std::size_t folded = records_.folded();
    if (folded > n) {
        stats = before_;
        folded = 0;
    }
    for (const auto& entries = records_.entries(); folded < n; ++folded)
        stats.add(&entries[folded].contribution);
    records_.setFolded(folded);
}
