/*
 * Builds the session-wide groups first, each entering the shared registry during construction,
 * then adds one record per channel.
 */
#include "vusdo/session/DeviceAttributeSet.h"

#include <memory>

namespace vusdo {

DeviceAttributeSet::DeviceAttributeSet(atat::AttributeRegistry& registry,
                                       SessionAccessPolicies& policies,
                                       MappedSetterPolicies& mappedPolicies, int32_t channelCount,
                                       const DeviceDefaults& defaults, HardwareInterface* hardware)
    : channelCount(channelCount),
      fetch(registry, policies),
      horizontal(registry, policies, defaults),
      trigger(registry, policies),
      tvTrigger(registry, policies),
      sampleClockOffset(registry, policies, hardware),
      syncLibrary(registry, policies, defaults),
      syncLibraryClock(registry, policies),
      alignment(registry, policies),
      acquisition(registry, policies, defaults),
      miscellaneous(registry, policies, channelCount),
      clocking(registry, policies, defaults),
      peerToPeer(registry, policies),
      ris(registry, policies, defaults),
      startTriggerSource(registry, mappedPolicies),
      exportedTerminals(registry, policies),
      terminalNames(registry, policies) {
    // A count of 2 yields channels "0" and "1"; zero or less adds none.
    for (int32_t index = 0; index < channelCount; ++index) {
        // Each record gets its own allocation because its context points into its own channelName,
        // so it must not move.
        channels.append(std::make_unique<ChannelAttributes>(registry, policies, index, defaults));
    }
}

// Members go in reverse declaration order, so channels is destroyed between miscellaneous and
// acquisition, although filled last.
DeviceAttributeSet::~DeviceAttributeSet() = default;

}  // namespace vusdo
