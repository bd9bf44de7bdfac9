/*
 * Passes the attribute's stored value on to the compensation object after each write or reset. The
 * object hands itself to its attribute as the setter, so it must stay at its address.
 */
#include "vusdo/session/ProbeCompensationAttribute.h"

namespace vusdo {

ProbeCompensationAttribute::ProbeCompensationAttribute(atat::AttributeRegistry& registry,
                                                       ProbeCompensationInterface& compensation)
    : attribute_(kIdentifier, "", false, false, &atat::NullRange<bool>::instance,
                 &atat::NullGetter<bool>::instance, this),
      compensation_(&compensation),
      registration_(registry, attribute_) {}

// The registration, declared last, goes first, so the registry lets go of the attribute while it
// still exists.
ProbeCompensationAttribute::~ProbeCompensationAttribute() = default;

void ProbeCompensationAttribute::postSet(iattr::AttributeInterface<bool>& attribute) {
    apply(attribute.getCoerced());
}

void ProbeCompensationAttribute::postReset(iattr::AttributeInterface<bool>& attribute) {
    // Must precede apply, which is given the coerced value read back.
    attribute.setCoerced(attribute.getDefault());
    attribute.setDirty(true);
    apply(attribute.getCoerced());
}

void ProbeCompensationAttribute::apply(bool enabled) {
    if (enabled) {
        compensation_->enable();
    } else {
        compensation_->disable();
    }
}

}  // namespace vusdo
