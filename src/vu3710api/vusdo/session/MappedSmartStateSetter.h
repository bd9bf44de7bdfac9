// Setter of the start-trigger (arm) source attribute: a string smart-state
// setter that, after every accepted write or reset, also puts the
// synchronisation library's start-trigger kind (attribute 5011) in step with
// the new source.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "amiss/attributes/SmartStateSetter.h"
#include "atat/attributes/AttributeRegistry.h"

namespace vusdo {

class MappedSmartStateSetter : public amiss::SmartStateSetter<std::string> {
  public:
    static constexpr int32_t kArmSourceAttribute = 1150053;
    static constexpr int32_t kStartTriggerKindAttribute = 5011;

    // The registry is not owned and must outlive the setter.
    MappedSmartStateSetter(int32_t runningStatus, amiss::SmartSessionStateTransition& transition,
                           atat::AttributeRegistry& registry) noexcept
        : amiss::SmartStateSetter<std::string>(runningStatus, transition), registry_(&registry) {}
    ~MappedSmartStateSetter() override = default;

    // For the arm source, writes the start-trigger kind of the written text
    // into 5011 of the same channel; then invalidates the session. When 5011
    // cannot be found the registry's error passes and nothing is invalidated.
    void postSet(iattr::AttributeInterface<std::string>& attribute) override;
    // The same after a reset, so that 5011 follows the source back to its
    // default (a reset must not leave it naming the old source).
    void postReset(iattr::AttributeInterface<std::string>& attribute) override;

    // The synchronisation library's start-trigger kind of an arm source:
    // 4 for no source or an immediate arm, 5 for a software arm, 2 for a
    // terminal. Exact, case-sensitive comparison.
    static int32_t startTriggerKind(std::string_view armSource) noexcept;

  private:
    // Writes the kind of the attribute's desired source into 5011 when the
    // attribute is the arm source.
    void updateStartTriggerKind(iattr::AttributeInterface<std::string>& attribute);

    atat::AttributeRegistry* registry_;
};

}  // namespace vusdo
