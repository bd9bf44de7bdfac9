// The policy block of the mapped (arm source) attribute: its mapped setter and
// a string smart-state getter of its own.
#pragma once

#include <string>

#include "amiss/attributes/SmartStateGetter.h"
#include "vusdo/session/MappedSmartStateSetter.h"

namespace vusdo {

class MappedSetterPolicies {
  public:
    // Refuses writes with runningStatus while an acquisition runs. Neither the
    // transition nor the registry is owned.
    MappedSetterPolicies(int32_t runningStatus, amiss::SmartSessionStateTransition& transition,
                         atat::AttributeRegistry& registry) noexcept
        : mappedSetter_(runningStatus, transition, registry), smartGetterString_(transition) {}
    MappedSetterPolicies(const MappedSetterPolicies&) = delete;
    MappedSetterPolicies& operator=(const MappedSetterPolicies&) = delete;

    MappedSmartStateSetter& mappedSetter() noexcept { return mappedSetter_; }
    amiss::SmartStateGetter<std::string>& smartGetterString() noexcept {
        return smartGetterString_;
    }

  private:
    MappedSmartStateSetter mappedSetter_;
    amiss::SmartStateGetter<std::string> smartGetterString_;
};

}  // namespace vusdo
