// The measurement objects of a library by id: a fixed table of slots probed
// linearly from (key + 1) mod slot count, with a default object for misses.
#pragma once

#include <cstdint>
#include <vector>

class baseMeas;

class measRegistry {
  public:
    // Replaces the table by slotCount empty slots.
    void reset(uint32_t slotCount, baseMeas* defaultObject);
    // Takes the first empty slot from (key + 1) mod count: 0, 3 without
    // slots, 2 when every slot is taken.
    int32_t insert(uint32_t key, baseMeas* object);
    // The object under key, else the default object.
    baseMeas* lookup(uint32_t key) const;
    // The object of slot index (null for an empty slot), else the default.
    baseMeas* atSlot(uint32_t index) const;
    uint32_t slotCount() const { return static_cast<uint32_t>(slots_.size()); }
    uint32_t keyAt(uint32_t index) const { return slots_[index].key; }

  private:
    struct Slot {
        uint32_t key = 0;
        baseMeas* object = nullptr;
    };
    std::vector<Slot> slots_;
    baseMeas* default_ = nullptr;
};
