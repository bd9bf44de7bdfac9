/*
 * Stages filter codes per channel and applies them on a load strobe. The select register comes
 * first: code writes, reads and loads all act on the channel it names. Staged codes survive a
 * load, so a later load can change one code and reapply the rest.
 */
#include "vufpgamodel/FiltersModel.h"

namespace vufpgamodel {

uint64_t FiltersModel::read(uint64_t offset) {
    if (offset == kSelect) return select_;
    if (offset >= kSelect) return 0;
    // Looks up without inserting, so reading an untouched channel creates no entry.
    const auto found = pending_.find(select_);
    return found == pending_.end() ? 0 : found->second[offset];
}

void FiltersModel::write(uint64_t offset, uint64_t value) {
    if (offset < kSelect) {
        pending_[select_][offset] = value;
    } else if (offset == kSelect) {
        select_ = value & 0xFFu;
    } else if (offset == kLoad && (value & 1u) != 0) {
        const Pending codes = pending_[select_];
        applied_[select_] = Codes{codes[0], codes[1], codes[2]};
        ++loads_[select_];
    }
}

// A channel that was never loaded gives default codes, and loads() gives 0 for it.
FiltersModel::Codes FiltersModel::applied(uint64_t channel) const {
    const auto found = applied_.find(channel);
    return found == applied_.end() ? Codes{} : found->second;
}

uint64_t FiltersModel::loads(uint64_t channel) const {
    const auto found = loads_.find(channel);
    return found == loads_.end() ? 0 : found->second;
}

}  // namespace vufpgamodel
