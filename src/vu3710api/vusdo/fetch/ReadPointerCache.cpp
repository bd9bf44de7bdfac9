#include "vusdo/fetch/ReadPointerCache.h"

namespace vusdo {

void ReadPointerCache::resetAll() {
    for (ReadPointerSlot& slot : slots_) slot = ReadPointerSlot{};
}

uint64_t ReadPointerCache::getPosition(uint32_t channel, uint64_t record, bool create) {
    ReadPointerSlot& slot = slots_.at(channel);
    if (slot.hasRecord && slot.record == record) return slot.position;
    if (create) slot = ReadPointerSlot{true, record, 0};
    return 0;
}

void ReadPointerCache::setPosition(uint32_t channel, uint64_t record, uint64_t position) {
    slots_.at(channel) = ReadPointerSlot{true, record, position};
}

}  // namespace vusdo
