// The attributes of one session in the order they were added, found by
// identifier.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "Attribute.h"

namespace ivistandin {

class AttributeStore {
  public:
    // Fails with IVI_ERROR_ATTRIBUTE_EXISTS when the identifier is taken.
    Attribute& add(std::unique_ptr<Attribute> attribute);
    // Fails with IVI_ERROR_INVALID_ATTRIBUTE for an unknown identifier.
    Attribute& get(ViAttr id);
    Attribute* find(ViAttr id) noexcept;
    void remove(ViAttr id);
    std::size_t size() const noexcept { return order_.size(); }
    // Zero-based position in the order of adding.
    Attribute& at(std::size_t index) { return *order_.at(index); }

    template <typename Visit>
    void forEach(Visit&& visit) {
        for (auto& attribute : order_) visit(*attribute);
    }

  private:
    std::vector<std::unique_ptr<Attribute>> order_;
    std::unordered_map<ViAttr, Attribute*> byId_;
};

}  // namespace ivistandin
