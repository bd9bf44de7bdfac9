/*
 * Keeps the retargeters by attribute id, with ids cast to unsigned on registration to match the
 * lookup.
 */
#include "impexp/importexport/AttributeValueRetargeterMap.h"

namespace impexp {

void AttributeValueRetargeterMap::setRetargeter(int32_t attributeId,
                                                std::shared_ptr<Retargeter> retargeter) {
    // Null is never stored, so getRetargeter can dereference whatever it finds.
    if (retargeter == nullptr) return;
    retargeters.emplace(static_cast<uint32_t>(attributeId), std::move(retargeter));
}

const AttributeValueRetargeterMap::Retargeter& AttributeValueRetargeterMap::getRetargeter(
    uint32_t attributeId) const {
    const auto found = retargeters.find(attributeId);
    if (found == retargeters.end()) return nullRetargeter;
    return *found->second;
}

}  // namespace impexp
