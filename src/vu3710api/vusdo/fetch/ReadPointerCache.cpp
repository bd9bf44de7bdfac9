/*
 * Positions sit in one hash map per channel, keyed by record number; an absent entry reads as 0,
 * so resetAll can simply clear the maps and keep the channel slots.
 */
#include "vusdo/fetch/ReadPointerCache.h"

namespace vusdo {

void ReadPointerCache::resetAll() {
    for (std::unordered_map<uint64_t, uint64_t>& positions : channels_) positions.clear();
}

uint64_t ReadPointerCache::getPosition(uint32_t channel, uint64_t record, bool create) {
    std::unordered_map<uint64_t, uint64_t>& positions = channels_.at(channel);
    if (const auto found = positions.find(record); found != positions.end()) return found->second;
    if (create) positions.emplace(record, 0);
    return 0;
}

void ReadPointerCache::setPosition(uint32_t channel, uint64_t record, uint64_t position) {
    channels_.at(channel)[record] = position;
}

}  // namespace vusdo
