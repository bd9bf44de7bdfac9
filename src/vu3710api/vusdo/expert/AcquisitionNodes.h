// The settings the scope expert derives during verify and hands to the commit
// and fetch builders: record layout, clock rates and decimation, holdoffs,
// enabled channels, Lockstep flags, and per channel the coerced vertical
// settings. It embeds the fetch parameter record with the nodes that fill it,
// and the trigger node group.
#pragma once

#include "midt/IntermediateNode.h"
#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/expert/ChannelSet.h"
#include "vusdo/expert/FetchNodes.h"
#include "vusdo/expert/TriggerNodes.h"
#include "vusdo/session/AttributeEnumerations.h"
#include "vusdo/session/FetchParameters.h"

namespace vusdo {

// One channel's coerced vertical settings.
struct ChannelAcquisitionNodes {
    ChannelAcquisitionNodes();
    ChannelAcquisitionNodes(const ChannelAcquisitionNodes&) = delete;
    ChannelAcquisitionNodes& operator=(const ChannelAcquisitionNodes&) = delete;

    midt::IntermediateNode<double> verticalRange;
    midt::IntermediateNode<double> verticalOffset;
    midt::IntermediateNode<double> impedance;
    midt::IntermediateNode<double> bandwidth;
    midt::IntermediateNode<VerticalCoupling> coupling;
    midt::IntermediateNode<bool> digitalCorrectionEnabled;
    midt::IntermediateNode<double> digitalRangeAdjust;
};

// Holds the fetch parameters with one (0, 0) scaling pair per channel, so the
// fetch nodes can refer to them.
struct SizedFetchParameters {
    explicit SizedFetchParameters(int channelCount);
    FetchParameters parameters;
};

struct AcquisitionNodes {
    // channelCount is not negative.
    explicit AcquisitionNodes(int channelCount);
    AcquisitionNodes(const AcquisitionNodes&) = delete;
    AcquisitionNodes& operator=(const AcquisitionNodes&) = delete;

    ChannelRecordList<ChannelAcquisitionNodes> channels;
    midt::IntermediateNode<unsigned long> numberOfRecords;
    midt::IntermediateNode<unsigned long> pretriggerSamples;
    midt::IntermediateNode<unsigned long> posttriggerSamples;
    midt::IntermediateNode<double> sampleClockRate;
    midt::IntermediateNode<double> referenceClockRate;
    midt::IntermediateNode<double> fpgaClockRate;
    midt::IntermediateNode<int> decimationFactor;
    midt::IntermediateNode<unsigned long> refToRefHoldoffClocks;
    midt::IntermediateNode<unsigned long> startToRefHoldoffClocks;
    SizedFetchParameters fetch;
    FetchNodes fetchNodes;
    midt::IntermediateNode<unsigned int> enabledChannels;
    midt::IntermediateNode<unsigned int> interleaveFactor;
    midt::IntermediateNode<ChannelSet> enabledChannelMask;
    TriggerNodes trigger;
    midt::IntermediateNode<double> lockstepDivisor;
    midt::IntermediateNode<unsigned int> lockstepPositiveDutyCycle;
    midt::IntermediateNode<unsigned int> lockstepNegativeDutyCycle;
    midt::IntermediateNode<bool> startTriggerIsLockstepped;
    midt::IntermediateNode<bool> isStartTriggerMaster;
    midt::IntermediateNode<bool> referenceTriggerIsLockstepped;
    midt::IntermediateNode<bool> isReferenceTriggerMaster;
    midt::IntermediateNode<double> absoluteSampleClockOffset;
};

}  // namespace vusdo
