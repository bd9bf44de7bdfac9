#include "vu3710API/expert/UmbraChannelCommitBuilder.h"

#include "vu3710API/hardware/UmbraHardwareInterface.h"

namespace vu3710API {

UmbraChannelCommitBuilder::UmbraChannelCommitBuilder(midt::Dependency& root, int32_t channel,
                                                     UmbraHardwareInterface& hardware,
                                                     const Wiring& wiring)
    : BuilderBase(root, "UmbraChannelCommitBuilder"),
      channel(channel),
      hardware(&hardware),
      impedance(self, wiring.impedance),
      verticalRange(self, wiring.verticalRange),
      verticalOffset(self, wiring.verticalOffset),
      bandwidth(self, wiring.bandwidth),
      coupling(self, wiring.coupling),
      digitalCorrectionEnabled(self, wiring.digitalCorrectionEnabled),
      digitalRangeAdjust(self, wiring.digitalRangeAdjust),
      skipOffsetSettling(self, wiring.skipOffsetSettling),
      interleavingEngineFrozen(self, wiring.interleavingEngineFrozen) {}

void UmbraChannelCommitBuilder::resolve() {
    const bool skipSettling = skipOffsetSettling.get();
    const double rangeAdjust = digitalRangeAdjust.get();
    const bool correction = digitalCorrectionEnabled.get();
    const vusdo::VerticalCoupling channelCoupling = coupling.get();
    const double channelBandwidth = bandwidth.get();
    const double channelOffset = verticalOffset.get();
    const double channelRange = verticalRange.get();
    const double channelImpedance = impedance.get();
    hardware->setBandwidthLimit(static_cast<uint32_t>(channel),
                                static_cast<int32_t>(channelCoupling), correction, skipSettling,
                                channelImpedance, channelRange, channelOffset, channelBandwidth,
                                rangeAdjust);
}

}  // namespace vu3710API
