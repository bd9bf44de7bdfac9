#include "vusdo/builders/ReferenceTriggerCommitBuilder.h"

#include "vusdo/expert/TriggerNodes.h"

#include <cstdint>

#include "vusdo/builders/CheckedConversion.h"

namespace vusdo {

namespace {

// A level code as the trigger's 64-bit level word: code × (2^32 − 1).
uint64_t levelWord(int level) {
    return static_cast<uint64_t>(static_cast<int64_t>(level) * INT64_C(4294967295));
}

// The window code of a window trigger: entering 0 (also when unset),
// leaving 1, anything else 3.
int32_t windowCode(const boost::optional<TriggerWindowMode>& mode) {
    if (!mode || *mode == TriggerWindowMode::Entering) return 0;
    if (*mode == TriggerWindowMode::Leaving) return 1;
    return 3;
}

}  // namespace

ReferenceTriggerCommitBuilder::ReferenceTriggerCommitBuilder(midt::Dependency& root,
                                                             HardwareInterface& hardware,
                                                             TriggerNodes& trigger)
    : BuilderBase(root, "ReferenceTriggerCommitBuilder"),
      hardware(&hardware),
      triggerType(self, trigger.triggerType),
      slope(self, trigger.triggerSlope),
      windowMode(self, trigger.windowMode),
      lowLevel(self, trigger.triggerLowLevel),
      highLevel(self, trigger.triggerHighLevel),
      highResolution(self, trigger.highResolutionTrigger),
      channel(self, trigger.analogTriggerChannel),
      autoTrigger(self, trigger.autoTrigger),
      longWaitTime(self, trigger.autoTriggerLongWaitTime),
      shortWaitTime(self, trigger.autoTriggerShortWaitTime),
      coupling(self, trigger.triggerCoupling) {}

void ReferenceTriggerCommitBuilder::resolve() {
    const uint64_t high = levelWord(highLevel.get());
    const uint64_t low = levelWord(lowLevel.get());

    // An unset slope counts as positive (1).
    const boost::optional<TriggerSlope> slopeValue = slope.get();
    int32_t slopeCode = slopeValue ? static_cast<int32_t>(*slopeValue) : 1;
    const TriggerType type = triggerType.get();
    if (type == TriggerType::Window) slopeCode = windowCode(windowMode.get());

    // The hardware takes an 8-bit channel: a number that does not fit is
    // refused (0xBFFA0010), never cut to its low bits.
    hardware->configureAnalogTrigger(
        checkedConvert<uint8_t>(channel.get()), static_cast<int32_t>(type), high, low,
        static_cast<uint8_t>(highResolution.get()), slopeCode,
        static_cast<int32_t>(autoTrigger.get()), longWaitTime.get(), shortWaitTime.get(),
        static_cast<int32_t>(coupling.get()));
}

}  // namespace vusdo
