/*
 * Translates the coerced record settings into the form the hardware call takes: the two sample
 * counts become a total length, the permission flag is inverted, and the channel set becomes a bit
 * mask. The builder publishes no node; its effect is that single call.
 */
#include "vusdo/builders/RecordsCommitBuilder.h"

#include <cstdint>

namespace vusdo {

RecordsCommitBuilder::RecordsCommitBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<unsigned long>& numberOfRecords,
    midt::CoercedReaderRecruiterInterface<unsigned long>& pretriggerSamples,
    midt::CoercedReaderRecruiterInterface<unsigned long>& posttriggerSamples,
    midt::CoercedReaderRecruiterInterface<bool>& allowMoreRecordsThanMemory,
    midt::CoercedReaderRecruiterInterface<ChannelSet>& enabledChannels,
    midt::CoercedReaderRecruiterInterface<unsigned long>& recordPadding)
    : BuilderBase(root, "RecordsCommitBuilder"),
      hardware(&hardware),
      numberOfRecords(self, numberOfRecords),
      pretriggerSamples(self, pretriggerSamples),
      posttriggerSamples(self, posttriggerSamples),
      allowMoreRecordsThanMemory(self, allowMoreRecordsThanMemory),
      enabledChannels(self, enabledChannels),
      recordPadding(self, recordPadding) {}

void RecordsCommitBuilder::resolve() {
    const unsigned long records = numberOfRecords.get();
    const unsigned long pretrigger = pretriggerSamples.get();
    const unsigned long posttrigger = posttriggerSamples.get();
    const bool allowMore = allowMoreRecordsThanMemory.get();
    // Each enabled channel sets the mask bit of its own number, so channels 0 and 2 give mask 5.
    const ChannelSet channels = enabledChannels.get();
    const unsigned long padding = recordPadding.get();

    // With no channel enabled the device still acquires channel 0.
    const uint32_t mask = channels.none() ? 1u : static_cast<uint32_t>(channels.to_ulong());
    // The length is the sum of both parts: 100 pretrigger and 900 posttrigger samples make a
    // record of 1000. The flag is negated because the hardware is told that records must fit,
    // while the node says that they need not.
    hardware->configureAcquisition(records, pretrigger + posttrigger, pretrigger, !allowMore, mask,
                                   padding);
}

}  // namespace vusdo
