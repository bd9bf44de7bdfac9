#include "entrypoints/FlatBuffer.h"

#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus tFlatBuffer::prepare(int32_t, uint64_t numSamples, int32_t numWaveforms,
                              int32_t multiplier, SamplePointers& pointers,
                              WaveformInfoRecord** info) {
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    vuerr::Status status;
    pointers.resize(count, status);
    const bool grown = !status.isError();
    status.release();
    if (!grown) return kOutOfMemory;
    // Unsigned 64-bit arithmetic: the caller's memory is taken as large enough.
    const uint64_t stride = numSamples * static_cast<uint64_t>(static_cast<int64_t>(multiplier)) *
                            sampleElementSize(sampleType_);
    const uintptr_t start = reinterpret_cast<uintptr_t>(samples_);
    for (size_t i = 0; i < count; ++i) {
        pointers[i] = reinterpret_cast<void*>(start + i * stride);
    }
    if (info != nullptr) *info = info_;
    return 0;
}

}  // namespace vuscopecommon
