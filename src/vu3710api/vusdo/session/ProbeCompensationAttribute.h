// The session-wide boolean attribute 1150066 that switches the probe
// compensation: it is its own setter, and after every write or reset it puts
// the output in line with the attribute's value. It is in the session's
// registry exactly as long as it lives.
#pragma once

#include <cstdint>

#include "atat/attributes/Attribute.h"
#include "atat/attributes/AttributeRegistration.h"
#include "atat/attributes/AttributeRegistry.h"
#include "atat/attributes/Setter.h"
#include "vusdo/session/ProbeCompensationInterface.h"

namespace vusdo {

class ProbeCompensationAttribute : public atat::Setter<bool> {
  public:
    static constexpr int32_t kIdentifier = 1150066;

    // Registered under (1150066, ""); a duplicate fails with the registry's
    // add status and nothing remains. The compensation object is not owned
    // and must outlive this one.
    ProbeCompensationAttribute(atat::AttributeRegistry& registry,
                               ProbeCompensationInterface& compensation);
    ProbeCompensationAttribute(const ProbeCompensationAttribute&) = delete;
    ProbeCompensationAttribute& operator=(const ProbeCompensationAttribute&) = delete;
    ~ProbeCompensationAttribute() override;

    atat::Attribute<bool>& attribute() noexcept { return attribute_; }

    void preSet(iattr::AttributeInterface<bool>&) override {}
    void preReset(iattr::AttributeInterface<bool>&) override {}
    // Enables or disables after every write, also one that changed nothing.
    void postSet(iattr::AttributeInterface<bool>& attribute) override;
    // Stores the default (off) as coerced value, marks the attribute dirty and
    // switches the compensation off, so value and signal agree.
    void postReset(iattr::AttributeInterface<bool>& attribute) override;

  private:
    void apply(bool enabled);

    atat::Attribute<bool> attribute_;
    ProbeCompensationInterface* compensation_;
    atat::AttributeRegistration registration_;
};

}  // namespace vusdo
