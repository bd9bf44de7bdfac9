/*
 * Keeps a session's attributes in two structures that must change together: order_ owns them in
 * the order of adding, and slots_ holds plain pointers to them for look-up by identifier. Adding
 * and removing also advance generation_, so that a holder of an earlier look-up can notice the
 * change.
 */
#include "AttributeStore.h"

#include <algorithm>

#include "EngineError.h"

namespace ivistandin {

Attribute& AttributeStore::add(std::unique_ptr<Attribute> attribute) {
    if (find(attribute->id()) != nullptr) throw EngineError(IVI_ERROR_ATTRIBUTE_EXISTS);
    // Reserving first means the push_back after place cannot throw and leave a slot pointing to a
    // destroyed attribute.
    order_.reserve(order_.size() + 1);
    ++generation_;
    Attribute& added = *attribute;
    // Keeps the table at most half full, so probes always meet an empty slot: 16 slots take 8
    // attributes, and the ninth forces a rehash.
    if ((order_.size() + 1) * 2 > slots_.size()) {
        order_.push_back(std::move(attribute));
        try {
            rehash();
        } catch (...) {
            // rehash can fail only while allocating, before the swap, so dropping the new entry
            // restores the earlier contents.
            order_.pop_back();
            throw;
        }
    } else {
        place(&added);
        order_.push_back(std::move(attribute));
    }
    return added;
}

void AttributeStore::unknown() { throw EngineError(IVI_ERROR_INVALID_ATTRIBUTE); }

void AttributeStore::remove(ViAttr id) {
    // Throws for an unknown identifier before anything changes; unplace relies on the identifier
    // being present, or its search would not end.
    Attribute& attribute = get(id);
    ++generation_;
    unplace(id);
    order_.erase(std::find_if(order_.begin(), order_.end(),
                              [&](const auto& held) { return held.get() == &attribute; }));
}

// Empties the slot of id and moves up the entries after it whose home slot
// the gap now lies between, so that every probe still reaches its entry.
void AttributeStore::unplace(ViAttr id) noexcept {
    std::size_t gap = slotOf(id);
    while (slots_[gap].id != id || slots_[gap].attribute == nullptr) gap = (gap + 1) & mask_;
    slots_[gap] = Slot{};
    for (std::size_t next = (gap + 1) & mask_; slots_[next].attribute != nullptr; next = (next + 1) & mask_) {
        const std::size_t home = slotOf(slots_[next].id);
        // The second form handles wrap-around. With gap 3 and next 5, home 4 stays but home 2
        // moves; with gap 15 and next 1, home 0 stays but home 14 moves.
        const bool stays = gap < next ? (home > gap && home <= next) : (home > gap || home <= next);
        if (stays) continue;
        slots_[gap] = slots_[next];
        slots_[next] = Slot{};
        gap = next;
    }
}

void AttributeStore::place(Attribute* attribute) noexcept {
    std::size_t i = slotOf(attribute->id());
    while (slots_[i].attribute != nullptr) i = (i + 1) & mask_;
    slots_[i] = Slot{attribute->id(), attribute};
}

void AttributeStore::rehash() {
    std::size_t capacity = 16;
    unsigned bits = 4;
    while (capacity < order_.size() * 2) {
        capacity *= 2;
        ++bits;
    }
    std::vector<Slot> slots(capacity);
    slots_.swap(slots);
    mask_ = capacity - 1;
    // slotOf takes the top bits of the 32-bit hash: 9 attributes need 32 slots, so bits is 5 and
    // the shift 27.
    shift_ = 32 - bits;
    for (const auto& attribute : order_) place(attribute.get());
}

}  // namespace ivistandin
