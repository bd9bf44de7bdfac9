#include "measRegistry.h"

namespace {

// Visits the slot indices from (key + 1) mod count on, wrapping, each once,
// until visit returns true; whether it did. One division for the start:
// the probe then steps and wraps.
template <typename Visit>
bool probeFrom(uint64_t count, uint32_t key, Visit visit) {
    if (count == 0) return false;
    uint64_t index = (uint64_t{key} + 1) % count;
    for (uint64_t probe = 0; probe < count; ++probe) {
        if (visit(index)) return true;
        if (++index == count) index = 0;
    }
    return false;
}

}  // namespace

void measRegistry::reset(uint32_t slotCount, baseMeas* defaultObject) {
    slots_.assign(slotCount, Slot{});
    default_ = defaultObject;
}

int32_t measRegistry::insert(uint32_t key, baseMeas* object) {
    if (slots_.empty()) return 3;
    const bool placed = probeFrom(slots_.size(), key, [&](uint64_t index) {
        Slot& slot = slots_[index];
        if (slot.object != nullptr) return false;
        slot.key = key;
        slot.object = object;
        return true;
    });
    return placed ? 0 : 2;
}

baseMeas* measRegistry::lookup(uint32_t key) const {
    baseMeas* found = default_;
    probeFrom(slots_.size(), key, [&](uint64_t index) {
        const Slot& slot = slots_[index];
        if (slot.key != key || slot.object == nullptr) return false;
        found = slot.object;
        return true;
    });
    return found;
}

baseMeas* measRegistry::atSlot(uint32_t index) const {
    return index < slots_.size() ? slots_[index].object : default_;
}
