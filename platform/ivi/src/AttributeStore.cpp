#include "AttributeStore.h"

#include <algorithm>

#include "EngineError.h"

namespace ivistandin {

Attribute& AttributeStore::add(std::unique_ptr<Attribute> attribute) {
    if (byId_.count(attribute->id()) != 0) throw EngineError(IVI_ERROR_ATTRIBUTE_EXISTS);
    order_.reserve(order_.size() + 1);
    Attribute& added = *attribute;
    byId_.emplace(added.id(), &added);
    order_.push_back(std::move(attribute));
    return added;
}

Attribute& AttributeStore::get(ViAttr id) {
    Attribute* attribute = find(id);
    if (attribute == nullptr) throw EngineError(IVI_ERROR_INVALID_ATTRIBUTE);
    return *attribute;
}

Attribute* AttributeStore::find(ViAttr id) noexcept {
    const auto found = byId_.find(id);
    return found == byId_.end() ? nullptr : found->second;
}

void AttributeStore::remove(ViAttr id) {
    Attribute& attribute = get(id);
    byId_.erase(id);
    order_.erase(std::find_if(order_.begin(), order_.end(),
                              [&](const auto& held) { return held.get() == &attribute; }));
}

}  // namespace ivistandin
