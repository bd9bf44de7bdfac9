/*
 * Constructs the nodes with their display names, sizes the fetch parameters and creates one record
 * of vertical settings per channel. No settings are computed here. The channel count drives two
 * things that must agree: the number of scaling pairs and the number of channel records.
 */
#include "vusdo/expert/AcquisitionNodes.h"

#include <memory>
#include <stdexcept>

namespace vusdo {

ChannelAcquisitionNodes::ChannelAcquisitionNodes()
    : verticalRange("VerticalRangeSetting"),
      verticalOffset("VerticalOffsetSetting"),
      impedance("impedance setting"),
      bandwidth("bandwidth setting"),
      coupling("coupling setting"),
      digitalCorrectionEnabled("digitalCorrectionEnabled"),
      digitalRangeAdjust("digitalRangeAdjust") {}

SizedFetchParameters::SizedFetchParameters(int channelCount) {
    // Must come before the cast below, which would turn -1 into an enormous size.
    if (channelCount < 0) throw std::invalid_argument("negative channel count");
    parameters.channels.reset();
    parameters.scaling.assign(static_cast<size_t>(channelCount), ChannelScaling{0.0, 0.0});
}

// Members are initialized in declaration order, so fetch is complete, with its scaling pairs in
// place, when fetchNodes receives fetch.parameters. Moving fetchNodes ahead of fetch in the struct
// would break this. A negative count throws from fetch, before the channel records are built.
AcquisitionNodes::AcquisitionNodes(int channelCount)
    : numberOfRecords("Number of records"),
      pretriggerSamples("Number of pretrig samples"),
      posttriggerSamples("Number of posttrig samples"),
      sampleClockRate("Sample Clock Rate (Hz)"),
      referenceClockRate("Reference Clock Rate (Hz)"),
      fpgaClockRate("FPGA Clock Rate (Hz)"),
      decimationFactor("Decimation Factor"),
      refToRefHoldoffClocks("Reference-to-reference Holdoff (clocks)"),
      startToRefHoldoffClocks("Start-to-reference Holdoff (clocks)"),
      fetch(channelCount),
      fetchNodes(fetch.parameters),
      enabledChannels("enabled channels"),
      interleaveFactor("interleave factor"),
      enabledChannelMask("Bitmask of enabled channels"),
      lockstepDivisor("Lockstep Divisor"),
      lockstepPositiveDutyCycle("Lockstep Positive Duty Cycle"),
      lockstepNegativeDutyCycle("Lockstep Negative Duty Cycle"),
      startTriggerIsLockstepped("Start Trigger is Lockstepy"),
      isStartTriggerMaster("Device is Start Trigger Master"),
      referenceTriggerIsLockstepped("Reference Trigger is Lockstepy"),
      isReferenceTriggerMaster("Device is Reference Trigger Master"),
      absoluteSampleClockOffset("Absolute Sample Clock Offset in Seconds") {
    // The factory ignores the channel index, so the nodes of different channels carry the same
    // display names. Records are allocated singly because they cannot be copied or moved.
    channels.build(channelCount,
                   [](size_t) { return std::make_unique<ChannelAcquisitionNodes>(); });
}

}  // namespace vusdo
