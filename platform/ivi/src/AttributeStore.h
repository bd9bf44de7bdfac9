// The attributes of one session in the order they were added, found by
// identifier in an open-addressed table (a multiplicative hash, linear probes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Attribute.h"

namespace ivistandin {

class AttributeStore {
  public:
    // Fails with IVI_ERROR_ATTRIBUTE_EXISTS when the identifier is taken.
    Attribute& add(std::unique_ptr<Attribute> attribute);
    // Fails with IVI_ERROR_INVALID_ATTRIBUTE for an unknown identifier.
    [[gnu::always_inline]] Attribute& get(ViAttr id) {
        Attribute* attribute = find(id);
        if (attribute == nullptr) unknown();
        return *attribute;
    }
    [[gnu::always_inline]] Attribute* find(ViAttr id) noexcept {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = slotOf(id);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.attribute == nullptr || slot.id == id) return slot.attribute;
        }
    }
    void remove(ViAttr id);
    std::size_t size() const noexcept { return order_.size(); }
    // Changes with every attribute added or removed.
    std::uint64_t generation() const noexcept { return generation_; }
    // Zero-based position in the order of adding.
    Attribute& at(std::size_t index) { return *order_.at(index); }

    template <typename Visit>
    void forEach(Visit&& visit) {
        for (auto& attribute : order_) visit(*attribute);
    }

  private:
    std::size_t slotOf(ViAttr id) const noexcept {
        return static_cast<std::size_t>((static_cast<std::uint32_t>(id) * 0x9E3779B1u) >> shift_) & mask_;
    }
    [[noreturn]] static void unknown();
    // Rebuilds the table for the attributes of order_, at most half full.
    void rehash();
    void place(Attribute* attribute) noexcept;
    void unplace(ViAttr id) noexcept;

    std::vector<std::unique_ptr<Attribute>> order_;
    // An identifier beside its attribute, so that a probe reads one line.
    struct Slot {
        ViAttr id = 0;
        Attribute* attribute = nullptr;
    };
    std::vector<Slot> slots_;
    std::uint64_t generation_ = 1;
    std::size_t mask_ = 0;
    unsigned shift_ = 32;
};

}  // namespace ivistandin
