/*
 * Gives each capability node its display name and then creates the per-channel records. It writes
 * no capability values, so a node's content depends on the builder that writes it. Several display
 * names also state a unit, such as seconds, bytes, bits or FPGA cycles, that the member's name or
 * type does not show.
 */
#include "vusdo/expert/CapabilityNodes.h"

#include <memory>

namespace vusdo {

// These names are the same for every channel, so a display name alone does not tell which channel
// a node belongs to.
ChannelCapabilityNodes::ChannelCapabilityNodes()
    : nominalRange("Nominal Range Inode"),
      maximumOffset("Maximum Offset Inode"),
      allowedVerticalRanges("Allowed vertical ranges"),
      allowedImpedances("Allowed Impedances"),
      allowedBandwidths("Allowed Bandwidths"),
      defaultBandwidth("Default Bandwidth"),
      nominalUserRange("Nominal User Range Inode"),
      probeAttenuation("Probe Attenuation Inode"),
      actualRange("Actual Range Inode"),
      channelDatapathResolution("Channel Datapath Resolution Inode") {}

// The initializers follow the declaration order in the header, which is the order the language
// uses whatever is written here. Keep both in step when adding a node. The list leaves out
// channels, which is default constructed first and filled in the body. The units in the names
// matter to writers and readers: minimumRefToRefHoldoffTime is in seconds, while
// minimumRefToRefHoldoffCycles is in FPGA cycles.
CapabilityNodes::CapabilityNodes(int channelCount)
    : unqualifiedTriggerSource("Unqualified Trigger Source"),
      allowedTriggerSources("Allowed Trigger Sources"),
      allowedTriggerCouplings("Allowed TriggerCouplings"),
      allowedSampleClockSources("Allowed Sample Clock Sources"),
      allowedSampleClockDestinations("Allowed Sample Clock Destinations"),
      allowedReferenceClockSources("Allowed Reference Clock Sources"),
      allowedReferenceClockDestinations("Allowed Reference Clock Destinations"),
      allowedCableSenseModes("Allowed CableSense Modes"),
      pretriggerSamples("Number of pretrig samples inode"),
      posttriggerSamples("Number of posttrig samples inode"),
      triggerLowLevel("Trigger Low Level Inode"),
      triggerHighLevel("Trigger High Level Inode"),
      triggerLevelResolution("Resolution of trigger level in bits"),
      triggerHysteresis("Trigger Hysteresis Inode"),
      startTriggerType("Start Trigger Type"),
      advanceTriggerType("Advance Trigger Type"),
      armReferenceTriggerType("Advance Trigger Type"),
      bitsInFetch("Bits In Fetch"),
      userRequestedSampleRate("User Requested Sample Rate"),
      externalSampleClockInUse("External Sample Clock In Use"),
      validExternalSampleClockRange("Valid External Sample Clock Range"),
      sampleClockExportTerminal("Sample Clock Export Terminal"),
      referenceClockExportTerminal("Reference Clock Export Terminal"),
      referenceClockSource("Reference Clock Source"),
      sampleClockSource("Sample Clock Source"),
      internalDecimationFactor("Internal Decimation Factor"),
      minimumRefToRefHoldoffTime("Minimum Ref to Ref Holdoff Time in Seconds"),
      fetchFifoDepthInBytes("Fetch FIFO Depth in Bytes"),
      recordPaddingInSamples("Record Padding in Samples"),
      analogDelayForBandwidth("Analog Delay For Bandwidth"),
      ioConnectorAnalogDelay("IO Connector Analog Delay In Seconds"),
      triggerInterpolatorRearmTime("Trigger Interpolator Rearm Time In FPGA Cycles"),
      minimumRefToRefHoldoffCycles("Minimum Ref To Ref Holdoff In FPGA Cycles"),
      lastPretriggerSampleToReadyForRef(
          "Last Pre Trig Sample To Ready For Ref Time In FPGA Cycles"),
      deadTimeBetweenRecords("Dead Time Between Records In FPGA Cycles"),
      minimumStartToRefHoldoff("Minimum Start To Ref Holdoff"),
      lockstepPretriggerSamples("Number of Pre-Trig Samples For Lockstep"),
      lockstepPosttriggerSamples("Number of Post-Trig Samples For Lockstep"),
      sampleClockToFpgaClockRatio("Sample clock to FPGA clock ratio"),
      onboardSampleClockRate("Onboard Sample Clock Rate"),
      externalClockRateRange("External Clock Rate Range"),
      samplesPerFpgaClockCyclePerChannel("Samples Per Fpga Clock Cycle Per Channel"),
      adcSampleRate("ADC Sample Rate"),
      defaultTriggerHysteresisFraction(
          "Default Trigger Hysteresis As Percentage Of Vertical Range"),
      tisFactor("TIS Factor") {
    // Runs after all device-wide nodes exist. The count is passed on as given, without a check
    // here, so the caller has to keep it from being negative. Each record gets its own allocation,
    // since its type can be neither copied nor moved, and the unused index means that all records
    // start out alike.
    channels.build(channelCount, [](size_t) { return std::make_unique<ChannelCapabilityNodes>(); });
}

}  // namespace vusdo
