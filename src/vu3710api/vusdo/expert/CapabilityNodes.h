// The scope expert's nodes of what the device can do and the limits derived
// from it: allowed lists, datapath timings, clock rates, trigger levels and
// holdoffs, and per channel the nominal and actual input ranges. The group
// only declares the nodes; builders write them.
#pragma once

#include <string>
#include <vector>

#include "midt/IntermediateNode.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// One channel's capabilities and ranges.
struct ChannelCapabilityNodes {
    ChannelCapabilityNodes();
    // Deleting the copy operations also leaves the type without move operations, so a record stays
    // at the address where it was created.
    ChannelCapabilityNodes(const ChannelCapabilityNodes&) = delete;
    ChannelCapabilityNodes& operator=(const ChannelCapabilityNodes&) = delete;

    // An Interval carries a minimum and a maximum, so both limits are published together in one
    // write.
    midt::IntermediateNode<Interval> nominalRange;
    midt::IntermediateNode<double> maximumOffset;
    midt::IntermediateNode<std::vector<double>> allowedVerticalRanges;
    midt::IntermediateNode<std::vector<double>> allowedImpedances;
    midt::IntermediateNode<std::vector<double>> allowedBandwidths;
    midt::IntermediateNode<double> defaultBandwidth;
    midt::IntermediateNode<Interval> nominalUserRange;
    midt::IntermediateNode<double> probeAttenuation;
    midt::IntermediateNode<Interval> actualRange;
    midt::IntermediateNode<unsigned int> channelDatapathResolution;
};

// Device-wide nodes next to one record per channel. Like the records, the group can be neither
// copied nor moved, so it has to be constructed where it will stay.
struct CapabilityNodes {
    // channelCount is not negative.
    explicit CapabilityNodes(int channelCount);
    CapabilityNodes(const CapabilityNodes&) = delete;
    CapabilityNodes& operator=(const CapabilityNodes&) = delete;

    // Empty until the constructor's body builds the records.
    ChannelRecordList<ChannelCapabilityNodes> channels;
    midt::IntermediateNode<std::string> unqualifiedTriggerSource;
    // Trigger sources are strings, whereas the clock lists below hold ClockingTerminal values.
    midt::IntermediateNode<std::vector<std::string>> allowedTriggerSources;
    midt::IntermediateNode<std::vector<TriggerCoupling>> allowedTriggerCouplings;
    // Sources and destinations have separate lists for each clock, so a terminal accepted as an
    // input is not thereby accepted as an export target.
    midt::IntermediateNode<std::vector<ClockingTerminal>> allowedSampleClockSources;
    midt::IntermediateNode<std::vector<ClockingTerminal>> allowedSampleClockDestinations;
    midt::IntermediateNode<std::vector<ClockingTerminal>> allowedReferenceClockSources;
    midt::IntermediateNode<std::vector<ClockingTerminal>> allowedReferenceClockDestinations;
    midt::IntermediateNode<std::vector<CableSenseMode>> allowedCableSenseModes;
    // Separate from the nodes of the same name in AcquisitionNodes; the display names here end in
    // "inode". The width of unsigned long depends on the platform: 32 bits on 64-bit Windows, 64
    // bits on 64-bit Linux.
    midt::IntermediateNode<unsigned long> pretriggerSamples;
    midt::IntermediateNode<unsigned long> posttriggerSamples;
    // The two levels are signed integers, unlike the hysteresis, which is a double.
    midt::IntermediateNode<int> triggerLowLevel;
    midt::IntermediateNode<int> triggerHighLevel;
    // A number of bits, going by its display name, and not a step size.
    midt::IntermediateNode<unsigned int> triggerLevelResolution;
    midt::IntermediateNode<double> triggerHysteresis;
    midt::IntermediateNode<TriggerType> startTriggerType;
    midt::IntermediateNode<TriggerType> advanceTriggerType;
    // Fed from the arm-reference trigger source; its display name repeats the
    // advance trigger's.
    midt::IntermediateNode<TriggerType> armReferenceTriggerType;
    midt::IntermediateNode<int> bitsInFetch;
    midt::IntermediateNode<double> userRequestedSampleRate;
    midt::IntermediateNode<bool> externalSampleClockInUse;
    midt::IntermediateNode<Interval> validExternalSampleClockRange;
    midt::IntermediateNode<ClockingTerminal> sampleClockExportTerminal;
    midt::IntermediateNode<ClockingTerminal> referenceClockExportTerminal;
    midt::IntermediateNode<ClockingTerminal> referenceClockSource;
    midt::IntermediateNode<ClockingTerminal> sampleClockSource;
    midt::IntermediateNode<int> internalDecimationFactor;
    // In seconds, while minimumRefToRefHoldoffCycles holds a count of FPGA cycles. The two cannot
    // be compared without the FPGA clock rate.
    midt::IntermediateNode<double> minimumRefToRefHoldoffTime;
    midt::IntermediateNode<unsigned int> fetchFifoDepthInBytes;
    midt::IntermediateNode<unsigned long> recordPaddingInSamples;
    midt::IntermediateNode<double> analogDelayForBandwidth;
    midt::IntermediateNode<double> ioConnectorAnalogDelay;
    // This node and the next three count FPGA clock cycles. As an example of the conversion, 100
    // cycles at 125 MHz last 800 ns.
    midt::IntermediateNode<unsigned int> triggerInterpolatorRearmTime;
    midt::IntermediateNode<unsigned int> minimumRefToRefHoldoffCycles;
    midt::IntermediateNode<unsigned int> lastPretriggerSampleToReadyForRef;
    midt::IntermediateNode<unsigned int> deadTimeBetweenRecords;
    midt::IntermediateNode<double> minimumStartToRefHoldoff;
    // Kept apart from pretriggerSamples and posttriggerSamples, so the Lockstep counts can differ
    // from the plain ones.
    midt::IntermediateNode<unsigned long> lockstepPretriggerSamples;
    midt::IntermediateNode<unsigned long> lockstepPosttriggerSamples;
    // An integer, so it cannot hold a fractional ratio such as 2.5.
    midt::IntermediateNode<int> sampleClockToFpgaClockRatio;
    midt::IntermediateNode<double> onboardSampleClockRate;
    // A different node from validExternalSampleClockRange, although both hold an Interval; take
    // care to connect the intended one.
    midt::IntermediateNode<Interval> externalClockRateRange;
    midt::IntermediateNode<int> samplesPerFpgaClockCyclePerChannel;
    midt::IntermediateNode<double> adcSampleRate;
    midt::IntermediateNode<double> defaultTriggerHysteresisFraction;
    midt::IntermediateNode<unsigned int> tisFactor;
};

}  // namespace vusdo
