/*
 * Points a fetch at the caller's own sample block by computing where each waveform starts, without
 * copying samples.
 */
#include "entrypoints/FlatBuffer.h"

#include "entrypoints/WaveformPointers.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus tFlatBuffer::prepare(int32_t, uint64_t numSamples, int32_t numWaveforms,
                              int32_t multiplier, SamplePointers& pointers,
                              WaveformInfoRecord** info) {
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    // Unsigned 64-bit arithmetic: the caller's memory is taken as large enough.
    const uint64_t stride = numSamples * static_cast<uint64_t>(static_cast<int64_t>(multiplier)) *
                            sampleElementSize(sampleType_);
    // The stride is in bytes: 100 samples, multiplier 2 and 2-byte elements put the waveforms 400
    // bytes apart. A failure returns before *info is set.
    if (!pointWaveforms(pointers, count, reinterpret_cast<uintptr_t>(samples_), stride)) {
        return kOutOfMemory;
    }
    if (info != nullptr) *info = info_;
    return 0;
}

}  // namespace vuscopecommon
