// The per-channel, per-record result of a fetch: when the first fetched sample
// was taken, the sample interval, how many samples were fetched and how to
// scale them. The caller owns an array of these records (64 bytes apart) and
// the driver library reads them, so the layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vusdo {

struct WaveformInfo {
    double absoluteStartTime;  // seconds
    double relativeStartTime;  // seconds from the record's trigger
    double sampleInterval;     // 1 / decimated sample rate
    int32_t sampleCount;
    uint32_t padding;  // written 0
    double offset;     // 0 for scaled output, else the channel's coefficient offset
    double gain;       // 1.0 for scaled output, else the channel's coefficient gain
    double reserved0;
    double reserved1;
};

static_assert(sizeof(WaveformInfo) == 64, "WaveformInfo is a 64-byte record");
static_assert(offsetof(WaveformInfo, sampleCount) == 24);
static_assert(offsetof(WaveformInfo, offset) == 32);
static_assert(offsetof(WaveformInfo, gain) == 40);
static_assert(offsetof(WaveformInfo, reserved1) == 56);

}  // namespace vusdo
