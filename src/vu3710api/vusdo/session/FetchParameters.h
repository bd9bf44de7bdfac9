// The parameters of one fetch as the fetch root of the dependency graph
// resolves them: which records, samples and channels to read, from where, in
// which data type, and how to scale and time them.
#pragma once

#include <cstdint>
#include <vector>

#include "vusdo/expert/ChannelSet.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// Scaling of one channel's raw samples: volts = raw * gain + offset.
struct ChannelScaling {
    double gain = 0.0;
    double offset = 0.0;
};

struct FetchParameters {
    uint64_t samplesPerRecord = 0;
    uint64_t firstRecord = 0;
    uint64_t numberOfRecords = 0;
    int64_t offset = 0;
    // The channel positions to fetch.
    ChannelSet channels;
    FetchDataType dataType{};
    FetchRelativeTo relativeTo{};
    uint32_t numberOfChannels = 0;
    double decimatedSampleRate = 0.0;
    double timestampClockFrequency = 0.0;
    double residualDelay = 0.0;
    int32_t dmaTimeoutMs = 0;
    int32_t binarySampleWidth = 0;
    // The samples of a record (the coerced record length): no fetch gives a
    // sample outside them.
    int64_t recordLength = 0;
    // The record's samples before its reference trigger, as acquired.
    uint64_t pretriggerSamples = 0;
    // One element per channel, in channel order.
    std::vector<ChannelScaling> scaling;
};

}  // namespace vusdo
