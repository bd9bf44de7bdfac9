/*
 * Derives the start-trigger kind from the arm source's text and stores it through the registry,
 * before the base setter does its own work after a write or reset.
 */
#include "vusdo/session/MappedSmartStateSetter.h"

#include "vusdo/lockStep/vuquorinTypes.h"

namespace vusdo {

int32_t MappedSmartStateSetter::startTriggerKind(std::string_view armSource) noexcept {
    // An empty text counts as immediate; a text that matches no name here, even "val_immediate",
    // ends up as Digital.
    if (armSource == "VAL_NO_SOURCE" || armSource == "VAL_IMMEDIATE" || armSource.empty()) {
        return vuquorin_TriggerType_Immediate;
    }
    if (armSource == "VAL_SW_TRIG_FUNC") return vuquorin_TriggerType_Software;
    return vuquorin_TriggerType_Digital;
}

void MappedSmartStateSetter::updateStartTriggerKind(
    iattr::AttributeInterface<std::string>& attribute) {
    // Other string attributes using this setter get only the base behaviour.
    if (attribute.getId() != kArmSourceAttribute) return;
    const int32_t kind = startTriggerKind(attribute.getDesired());
    registry_->getPublicAPIAttribute<int>(kStartTriggerKindAttribute, attribute.getChannelName())
        .setValue(kind);
}

void MappedSmartStateSetter::postSet(iattr::AttributeInterface<std::string>& attribute) {
    updateStartTriggerKind(attribute);
    amiss::SmartStateSetter<std::string>::postSet(attribute);
}

void MappedSmartStateSetter::postReset(iattr::AttributeInterface<std::string>& attribute) {
    updateStartTriggerKind(attribute);
    amiss::SmartStateSetter<std::string>::postReset(attribute);
}

}  // namespace vusdo
