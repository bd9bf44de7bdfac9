#include "vuDavuvCommon/APIAttributeMap.h"

#include <algorithm>

namespace vuscopecommon {

APIAttributeMap::~APIAttributeMap() {
    for (const Entry& entry : entries_) delete entry.attribute;
    entries_.freeStorage();
}

ViStatus APIAttributeMap::addAttribute(iAPIAttribute* attribute) {
    if (attribute == nullptr) return kIviOutOfMemory;
    vuerr::Status status;
    entries_.pushBack(Entry{attribute->attributeId(), attribute}, status);
    const bool failed = status.isError();
    status.release();
    if (failed) {
        delete attribute;
        return kIviOutOfMemory;
    }
    sorted_ = false;
    return 0;
}

void APIAttributeMap::sortById() {
    if (sorted_) return;
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.attributeId < b.attributeId; });
    sorted_ = true;
}

const APIAttributeMap::Entry* APIAttributeMap::findEntry(uint32_t attributeId) {
    sortById();
    const Entry* found =
        std::lower_bound(entries_.begin(), entries_.end(), attributeId,
                         [](const Entry& entry, uint32_t key) { return entry.attributeId < key; });
    return found != entries_.end() && found->attributeId == attributeId ? found : nullptr;
}

iAPIAttribute* APIAttributeMap::find(uint32_t attributeId) {
    const Entry* entry = findEntry(attributeId);
    return entry != nullptr ? entry->attribute : nullptr;
}

}  // namespace vuscopecommon
