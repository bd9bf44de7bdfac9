#include "measRegistry.h"

void measRegistry::reset(uint32_t slotCount, baseMeas* defaultObject) {
    slots_.assign(slotCount, Slot{});
    default_ = defaultObject;
}

int32_t measRegistry::insert(uint32_t key, baseMeas* object) {
    const uint64_t count = slots_.size();
    if (count == 0) return 3;
    for (uint64_t probe = 0; probe < count; ++probe) {
        Slot& slot = slots_[(key + 1 + probe) % count];
        if (slot.object == nullptr) {
            slot.key = key;
            slot.object = object;
            return 0;
        }
    }
    return 2;
}

baseMeas* measRegistry::lookup(uint32_t key) const {
    const uint64_t count = slots_.size();
    for (uint64_t probe = 0; probe < count; ++probe) {
        const Slot& slot = slots_[(key + 1 + probe) % count];
        if (slot.key == key && slot.object != nullptr) return slot.object;
    }
    return default_;
}

baseMeas* measRegistry::atSlot(uint32_t index) const {
    return index < slots_.size() ? slots_[index].object : default_;
}
