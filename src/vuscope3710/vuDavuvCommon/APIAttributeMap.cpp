/*
 * Keeps the attribute objects in a flat vector and finds them by binary search. Adding only
 * appends and clears sorted_; each lookup goes through findEntry, which sorts first when needed. A
 * returned Entry pointer points into the vector, so a later add or sort can make it stale.
 */
#include "vuDavuvCommon/APIAttributeMap.h"

#include <algorithm>

#include "vuDavuvCommon/APIAttributeGeneric.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuslid/SidlErrors.h"

namespace vuscopecommon {

APIAttributeMap::~APIAttributeMap() {
    for (const Entry& entry : entries_) delete entry.attribute;
    entries_.freeStorage();
}

ViStatus APIAttributeMap::addAttribute(iAPIAttribute* attribute) {
    // Null counts as a failed allocation, so the result of a non-throwing new can be passed in
    // directly.
    if (attribute == nullptr) return kIviOutOfMemory;
    vuslid::LocalStatus status;
    entries_.pushBack(Entry{attribute->attributeId(), attribute}, status);
    if (status.isError()) {
        delete attribute;
        return kIviOutOfMemory;
    }
    sorted_ = false;
    return 0;
}

void APIAttributeMap::sortById() {
    if (sorted_) return;
    // std::sort keeps no order among equal identifiers, so which of two duplicates a lookup finds
    // is not fixed.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.attributeId < b.attributeId; });
    sorted_ = true;
}

const APIAttributeMap::Entry* APIAttributeMap::findEntry(uint32_t attributeId) {
    sortById();
    const Entry* found =
        std::lower_bound(entries_.begin(), entries_.end(), attributeId,
                         [](const Entry& entry, uint32_t key) { return entry.attributeId < key; });
    // lower_bound gives the first identifier not below the key: with 10, 20 and 30, a search for
    // 15 lands on 20, so equality must be checked.
    return found != entries_.end() && found->attributeId == attributeId ? found : nullptr;
}

iAPIAttribute* APIAttributeMap::find(uint32_t attributeId) {
    const Entry* entry = findEntry(attributeId);
    return entry != nullptr ? entry->attribute : nullptr;
}

ViStatus APIAttributeMap::findReal64(uint32_t attributeId,
                                     iAPIAttributeGeneric<ViReal64>*& object) {
    const Entry* entry = findEntry(attributeId);
    if (entry == nullptr) return IVI_ERROR_INVALID_ATTRIBUTE;
    // The cast also gives null for a null attribute. object is overwritten here, but left alone
    // when no entry was found.
    object = dynamic_cast<iAPIAttributeGeneric<ViReal64>*>(entry->attribute);
    return object != nullptr ? 0 : kInternalError;
}

}  // namespace vuscopecommon
