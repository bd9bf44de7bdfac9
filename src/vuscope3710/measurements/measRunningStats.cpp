#include "measRunningStats.h"

#include <bit>
#include <new>

#include "MeasStatus.h"

int32_t measRunningStats::take(measStats& stats, const measRecordKey& key, double value) {
    if (auto* entry = records_.find(key)) {
        if (std::bit_cast<uint64_t>(entry->contribution) == std::bit_cast<uint64_t>(value)) return 0;
        entry->contribution = value;
        rebuild(stats);
        return 0;
    }
    try {
        if (records_.otherAcquisition(key)) {
            before_ = stats;
            records_.start(key);
        }
        records_.append(key, 0, value);
    } catch (const std::bad_alloc&) {
        return measLibStatus::kOutOfMemory;
    }
    stats.add(&value);
    return 0;
}

void measRunningStats::restart(measStats& stats, const measRecordKey& current) {
    records_.keepOnly(current);
    before_.reset();
    rebuild(stats);
}

void measRunningStats::rebuild(measStats& stats) {
    stats = before_;
    for (const auto& entry : records_.entries()) stats.add(&entry.contribution);
}
