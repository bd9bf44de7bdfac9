/*
 * Lets the desired trigger type through unchanged if its number is in the list the hardware
 * reports, and raises an error otherwise.
 */
#include "vusdo/builders/TriggerTypeBuilder.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "vusdo/builders/CoercionError.h"

namespace vusdo {

TriggerTypeBuilder::TriggerTypeBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::DesiredReaderAttributeRecruiterInterface<TriggerType>& triggerType,
    midt::CoercedWriterRecruiterInterface<TriggerType>& output)
    : BuilderBase(root, "Trigger Type"),
      hardware(&hardware),
      triggerTypeInput(self, triggerType),
      triggerTypeOutput(self, output) {}

void TriggerTypeBuilder::resolve() {
    std::vector<int32_t> supported;
    // Asked again on each resolve, so the check uses the hardware's current answer. If the list
    // stays empty, every type is rejected.
    hardware->getSupportedTriggerSourceKinds(supported);
    const TriggerType type = triggerTypeInput.getDesired();
    // The hardware reports plain integers, so the enumerators' numeric values must agree with its
    // numbering.
    const auto value = static_cast<int32_t>(type);
    if (std::find(supported.begin(), supported.end(), value) != supported.end()) {
        triggerTypeOutput.set(type);
        return;
    }
    // Reached without a write to the output. The error shows the rejected value and the supported
    // list under the same enumeration ID, the attribute's own.
    raiseInvalidValue("vusdo/builders/TriggerBuilders", 577, [&](vuerr::ElaborationList& list) {
        const auto enumId = static_cast<uint32_t>(triggerTypeInput.errorInfo().getId());
        list.addAttributeInfo(triggerTypeInput)
            .addEnumUsage("kUsageTypeInvalidValue", enumId, value)
            .addEnumListUsage("kUsageTypeValidValues", enumId, supported);
    });
}

}  // namespace vusdo
