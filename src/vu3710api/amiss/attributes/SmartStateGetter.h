// Getter policy that verifies an unverified session before an attribute is
// read, so the read returns the value the dependency graph has just coerced.
#pragma once

#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/Getter.h"
#include "atat/attributes/ValueTypes.h"

namespace amiss {

template <typename T>
class SmartStateGetter : public atat::Getter<T> {
  public:
    explicit SmartStateGetter(SmartSessionStateTransition& transition) noexcept
        : transition_(&transition) {}
    ~SmartStateGetter() override = default;

    void beforeRead(iattr::AttributeInterface<T>&) override {}
    void refresh(iattr::AttributeInterface<T>&) override {
        if (transition_->getState() == kStateUnverified) transition_->verify();
    }

  private:
    SmartSessionStateTransition* transition_;
};

#define VU_DECLARE_SMART_STATE_GETTER(T) extern template class SmartStateGetter<T>;
VU_ATTRIBUTE_SMART_STATE_TYPES(VU_DECLARE_SMART_STATE_GETTER)
#undef VU_DECLARE_SMART_STATE_GETTER

}  // namespace amiss
