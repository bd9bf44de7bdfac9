// Array blocks of the graphical environment's handles (signed 32-bit dimension
// sizes in front, elements from a fixed offset), the functions that size them
// for a fetch, and the information records a host destination collects.
#pragma once

#include <cstddef>
#include <cstdint>

#include "entrypoints/FetchDestination.h"
#include "entrypoints/HostRuntime.h"
#include "entrypoints/HostWaveformInfo.h"

namespace vuscopecommon {

using vuscopews::HostRuntime;
using vuscopews::HostWaveformInfo;

// Header bytes in front of the elements of one- and two-dimensional arrays of
// information or waveform clusters, and of the sample array in a waveform cluster.
inline constexpr size_t kHostArrayHeader = 8;

// The dimension sizes at the start of a handle's block.
inline int32_t* dimensionsOf(WsHandle handle) noexcept {
    return reinterpret_cast<int32_t*>(*handle);
}

// The product of the first `dimensions` sizes of handle's array, each read as
// signed 32-bit and taken as unsigned 64-bit; saturates at the largest value.
uint64_t elementCountOf(WsHandle handle, int dimensions) noexcept;

// Bytes of a block holding header bytes and elements elements of elementSize
// bytes; false when that does not fit in 64 bits.
bool blockBytes(uint64_t elements, uint64_t elementSize, uint64_t header, uint64_t& bytes) noexcept;

// Grows handle's block for needed elements when held (the elements its
// dimension sizes count) is less and the block is smaller than that; the block
// size is not asked otherwise. 0xBFFF003C when the size overflows or the
// runtime cannot resize (the block is then unchanged).
ViStatus growArrayBlock(const HostRuntime& runtime, WsHandle handle, uint64_t held, uint64_t needed,
                        uint64_t elementSize, uint64_t header) noexcept;

// A one-dimensional array (count, 4 bytes of alignment, elements at offset 8)
// sized for count elements: its count becomes 0 and data its elements.
ViStatus ensureArray1D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                       size_t elementSize, uint8_t** data) noexcept;
// ensureArray1D for information clusters.
ViStatus ensureInfoArray1D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                           HostWaveformInfo** data) noexcept;
// A two-dimensional array of information clusters sized for count clusters by
// the product of its dimensions; both dimensions become 0.
ViStatus ensureInfoArray2D(const HostRuntime& runtime, WsHandle handle, uint64_t count,
                           HostWaveformInfo** data) noexcept;

// The environment's waveform cluster: start time, sample interval and the
// handle of its one-dimensional sample array (elements at offset 8).
struct HostWaveformCluster {
    double t0;
    double dt;
    WsHandle samples;
};
static_assert(sizeof(HostWaveformCluster) == 24);

// The records a host destination hands to the fetch.
using WaveformRecords = vuhtl::Vector<WaveformInfoRecord>;

// Resizes records to count (new records zero); false when it cannot grow.
bool resizeRecords(WaveformRecords& records, size_t count) noexcept;

// A record counts as a waveform when it has samples, or, for a fetch of no
// samples (information only), when its X increment is not 0 (NaN is not 0).
inline bool isValidWaveform(const WaveformInfoRecord& record, uint64_t numSamples) noexcept {
    return record.sampleCount != 0 || (numSamples == 0 && !(record.sampleInterval == 0.0));
}

struct ValidWaveforms {
    int64_t lastValid = -1;  // index of the last valid record, -1 for none
    int32_t maxSamples = 0;  // largest actual number of samples (0 at least)
};

// Scans the records in order; clusters (when not null) receive a copy of each.
ValidWaveforms scanRecords(const WaveformRecords& records, uint64_t numSamples,
                           HostWaveformInfo* clusters) noexcept;

// The runtime's handle functions, or -52005 naming the absent one in status
// and in the session's error information (false).
bool requireHandleRuntime(const HostRuntime& runtime, ViSession vi, ViStatus& status) noexcept;

// Records code in the session's error information and returns it.
ViStatus recordError(ViSession session, ViStatus code) noexcept;

}  // namespace vuscopecommon
