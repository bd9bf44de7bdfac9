/*
 * Ties the fields of a caller's fetch parameter record to named reference nodes, so that what a
 * builder writes into a node lands in the record itself.
 */
#include "vusdo/expert/FetchNodes.h"

#include <memory>

namespace vusdo {

// Both nodes refer into the given pair, so the pair must stay at its address while they live.
ChannelScalingNodes::ChannelScalingNodes(ChannelScaling& scaling)
    : gain("Gain", scaling.gain), offset("Offset", scaling.offset) {}

FetchNodes::FetchNodes(FetchParameters& parameters)
    : numberOfSamples("Fetch number of samples", parameters.samplesPerRecord),
      firstRecord("First record to fetch", parameters.firstRecord),
      numberOfRecords("Number of records to fetch", parameters.numberOfRecords),
      offset("Fetch Offset", parameters.offset),
      channels("Fetch Bitmask", parameters.channels),
      dataType("Fetch Data Type", parameters.dataType),
      relativeTo("Fetch Relative To", parameters.relativeTo),
      numberOfChannels("Number of channels to fetch", parameters.numberOfChannels),
      decimatedSampleRate("Decimated Sample Rate", parameters.decimatedSampleRate),
      timestampClockFrequency("Timestamp Clock Frequency", parameters.timestampClockFrequency),
      residualDelay("Residual delay in seconds", parameters.residualDelay),
      dmaTimeoutMs("DMA Timeout (ms)", parameters.dmaTimeoutMs),
      binarySampleWidth("Binary sample width", parameters.binarySampleWidth),
      recordLength("Fetch record length", parameters.recordLength),
      pretriggerSamples("Fetch pretrigger samples", parameters.pretriggerSamples) {
    // The list's length is known only at run time, so its nodes are made here: two scaling pairs
    // give entries 0 and 1, an empty list none. Growing the list later could move the pairs and
    // leave these nodes dangling.
    for (size_t position = 0; position < parameters.scaling.size(); ++position) {
        scaling.append(std::make_unique<ChannelScalingNodes>(parameters.scaling[position]));
    }
}

}  // namespace vusdo
