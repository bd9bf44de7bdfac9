/*
 * Gathers one channel's front-end settings and passes them to the hardware in a single call, so a
 * change to one setting sends the whole set again.
 */
#include "vu3710API/expert/UmbraChannelCommitBuilder.h"

#include "vu3710API/hardware/UmbraHardwareInterface.h"

namespace vu3710API {

UmbraChannelCommitBuilder::UmbraChannelCommitBuilder(
    midt::Dependency& root, int32_t channel, UmbraHardwareInterface& hardware,
    vusdo::ChannelAcquisitionNodes& settings,
    midt::CoercedReaderRecruiterInterface<bool>& skipOffsetSettling,
    midt::CoercedReaderRecruiterInterface<bool>& interleavingEngineFrozen)
    : BuilderBase(root, "UmbraChannelCommitBuilder"),
      channel(channel),
      hardware(&hardware),
      frontEnd(self, settings),
      skipOffsetSettling(self, skipOffsetSettling),
      interleavingEngineFrozen(self, interleavingEngineFrozen) {}

void UmbraChannelCommitBuilder::resolve() {
    // This flag comes from its own reader; the other settings come together from frontEnd.read().
    const bool skipSettling = skipOffsetSettling.get();
    const vusdo::ChannelFrontEnd settings = frontEnd.read();
    // Coupling is passed as the enumeration's integer value, and the channel as unsigned, so it
    // must not be negative.
    hardware->setBandwidthLimit(
        static_cast<uint32_t>(channel), static_cast<int32_t>(settings.coupling),
        settings.digitalCorrectionEnabled, skipSettling, settings.impedance, settings.verticalRange,
        settings.verticalOffset, settings.bandwidth, settings.digitalRangeAdjust);
}

}  // namespace vu3710API
