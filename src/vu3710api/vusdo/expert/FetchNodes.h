// The nodes through which the fetch root's builders fill the fetch parameter
// record field by field: one reference node per field and a gain and offset
// node per channel's scaling pair. The record must outlive the group and keep
// the size of its scaling list.
#pragma once

#include <cstdint>

#include "midt/ReferenceNode.h"
#include "vusdo/expert/ChannelRecordList.h"
#include "vusdo/session/FetchParameters.h"

namespace vusdo {

// One channel's scaling pair.
struct ChannelScalingNodes {
    explicit ChannelScalingNodes(ChannelScaling& scaling);
    ChannelScalingNodes(const ChannelScalingNodes&) = delete;
    ChannelScalingNodes& operator=(const ChannelScalingNodes&) = delete;

    midt::ReferenceNode<double> gain;
    midt::ReferenceNode<double> offset;
};

struct FetchNodes {
    explicit FetchNodes(FetchParameters& parameters);
    FetchNodes(const FetchNodes&) = delete;
    FetchNodes& operator=(const FetchNodes&) = delete;

    midt::ReferenceNode<unsigned long> numberOfSamples;
    midt::ReferenceNode<unsigned long> firstRecord;
    midt::ReferenceNode<unsigned long> numberOfRecords;
    midt::ReferenceNode<long> offset;
    midt::ReferenceNode<ChannelSet> channels;
    midt::ReferenceNode<FetchDataType> dataType;
    midt::ReferenceNode<FetchRelativeTo> relativeTo;
    midt::ReferenceNode<unsigned int> numberOfChannels;
    midt::ReferenceNode<double> decimatedSampleRate;
    midt::ReferenceNode<double> timestampClockFrequency;
    midt::ReferenceNode<double> residualDelay;
    midt::ReferenceNode<int> dmaTimeoutMs;
    midt::ReferenceNode<int> binarySampleWidth;
    midt::ReferenceNode<long> recordLength;
    midt::ReferenceNode<unsigned long> pretriggerSamples;
    ChannelRecordList<ChannelScalingNodes> scaling;
};

}  // namespace vusdo
