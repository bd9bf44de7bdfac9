// The graphical environment's 64-byte waveform-information cluster and the
// one way a waveform information record is copied into it.
#pragma once

#include <cstdint>

#include "entrypoints/FetchDestination.h"

namespace vuscopews {

struct HostWaveformInfo {
    int32_t actualSamples;
    uint32_t alignment;
    double absoluteInitialX;
    double relativeInitialX;
    double xIncrement;
    double offset;
    double gain;
    double reserved1;
    double reserved2;
};
static_assert(sizeof(HostWaveformInfo) == 64);

// The eight fields of record into cluster (the alignment is not written); the
// reserved fields are copied, or written as 0 when keepReserved is false.
inline void copyToCluster(const vuscopecommon::WaveformInfoRecord& record, HostWaveformInfo& cluster,
                          bool keepReserved = true) noexcept {
    cluster.actualSamples = record.sampleCount;
    cluster.absoluteInitialX = record.absoluteStartTime;
    cluster.relativeInitialX = record.relativeStartTime;
    cluster.xIncrement = record.sampleInterval;
    cluster.offset = record.offset;
    cluster.gain = record.gain;
    cluster.reserved1 = keepReserved ? record.reserved0 : 0.0;
    cluster.reserved2 = keepReserved ? record.reserved1 : 0.0;
}

}  // namespace vuscopews
