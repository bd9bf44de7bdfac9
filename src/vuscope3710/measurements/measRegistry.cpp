#include "measRegistry.h"

namespace {

// Visits the slots from (key + 1) mod their count on, wrapping, each once,
// until visit returns true; whether it did. One division for the start:
// the probe then walks the slots up to the end and those before the start.
template <typename Slots, typename Visit>
bool probeFrom(Slots& slots, uint32_t key, Visit visit) {
    const uint64_t count = slots.size();
    if (count == 0) return false;
    const uint64_t start = (uint64_t{key} + 1) % count;
    for (uint64_t index = start; index < count; ++index)
        if (visit(slots[index])) return true;
    for (uint64_t index = 0; index < start; ++index)
        if (visit(slots[index])) return true;
    return false;
}

}  // namespace

void measRegistry::reset(uint32_t slotCount, baseMeas* defaultObject) {
    slots_.assign(slotCount, Slot{});
    default_ = defaultObject;
}

int32_t measRegistry::insert(uint32_t key, baseMeas* object) {
    if (slots_.empty()) return 3;
    const bool placed = probeFrom(slots_, key, [&](Slot& slot) {
        if (slot.object != nullptr) return false;
        slot.key = key;
        slot.object = object;
        return true;
    });
    return placed ? 0 : 2;
}

baseMeas* measRegistry::lookup(uint32_t key) const {
    baseMeas* found = default_;
    probeFrom(slots_, key, [&](const Slot& slot) {
        if (slot.key != key || slot.object == nullptr) return false;
        found = slot.object;
        return true;
    });
    return found;
}

baseMeas* measRegistry::atSlot(uint32_t index) const {
    return index < slots_.size() ? slots_[index].object : default_;
}
