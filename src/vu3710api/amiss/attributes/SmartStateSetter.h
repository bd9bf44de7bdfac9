// Setter policy that refuses writes and resets while an acquisition runs on
// the hardware, and returns the session to the unverified state after every
// accepted write or reset.
#pragma once

#include <cstdint>

#include "amiss/sessionState/SmartSessionStateTransition.h"
#include "atat/attributes/AttributeStatusCodes.h"
#include "atat/attributes/Setter.h"
#include "atat/attributes/ValueTypes.h"

namespace amiss {

// Raises the running refusal naming the attribute identifier.
[[noreturn]] void raiseAttributeWhileRunning(int32_t code, int32_t identifier);

template <typename T>
class SmartStateSetter : public atat::Setter<T> {
  public:
    SmartStateSetter(int32_t runningStatus, SmartSessionStateTransition& transition) noexcept
        : runningStatus_(atat::refusalCode(runningStatus)), transition_(&transition) {}
    ~SmartStateSetter() override = default;

    void preSet(iattr::AttributeInterface<T>& attribute) override {
        if (transition_->getState() != kStateRunning) return;
        if (transition_->isHardwareDone()) return;
        raiseAttributeWhileRunning(runningStatus_, attribute.getId());
    }
    void preReset(iattr::AttributeInterface<T>& attribute) override { this->preSet(attribute); }
    void postSet(iattr::AttributeInterface<T>&) override { transition_->invalidate(); }
    void postReset(iattr::AttributeInterface<T>&) override { transition_->invalidate(); }

  protected:
    SmartSessionStateTransition& transition() const noexcept { return *transition_; }

  private:
    int32_t runningStatus_;
    SmartSessionStateTransition* transition_;
};

#define VU_DECLARE_SMART_STATE_SETTER(T) extern template class SmartStateSetter<T>;
VU_ATTRIBUTE_SMART_STATE_TYPES(VU_DECLARE_SMART_STATE_SETTER)
#undef VU_DECLARE_SMART_STATE_SETTER

}  // namespace amiss
