/*
 * Lays out one slot and one record per waveform, and later copies the filled slots to the caller.
 * The running sums in starts_ give both a slot's place and its size, so prepare must succeed
 * before slots are used or deliver runs.
 */
#include "vuDavuvCommon/StagedArrays.h"

#include <algorithm>
#include <new>

namespace vuscopecommon {

bool tStagedArrays::prepare(const std::vector<uint32_t>& sizes, uint32_t room) {
    try {
        starts_.resize(sizes.size() + 1);
        records_.assign(sizes.size(), WaveformInfoRecord{});
        size_t total = 0;
        for (size_t j = 0; j < sizes.size(); ++j) {
            starts_[j] = total;
            // With sizes {5, 20} and room 10, starts_ becomes {0, 5, 15}.
            total += std::min(sizes[j], room);
        }
        starts_[sizes.size()] = total;
        if (total > capacity_) {
            // The old buffer goes first, and capacity_ stays 0 until the new one exists, so a
            // failed allocation leaves no false capacity.
            values_.reset();
            capacity_ = 0;
            values_ = std::make_unique_for_overwrite<double[]>(total);
            capacity_ = total;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void tStagedArrays::deliver(double* measWfm, uint32_t room, WaveformInfoRecord* out) const {
    for (size_t j = 0; j < records_.size(); ++j) {
        const WaveformInfoRecord& record = records_[j];
        // A negative count copies nothing.
        const auto count = static_cast<size_t>(std::max<ViInt32>(record.sampleCount, 0));
        const size_t slot = starts_[j + 1] - starts_[j];
        if (measWfm != nullptr)
            std::copy_n(values_.get() + starts_[j], std::min(count, slot), measWfm + j * room);
        out[j] = record;
    }
}

}  // namespace vuscopecommon
