/*
 * Turns a start address and a byte stride into one sample pointer per waveform.
 */
#include "entrypoints/WaveformPointers.h"

namespace vuscopecommon {

bool pointWaveforms(SamplePointers& pointers, size_t count, uintptr_t start,
                    uint64_t stride) noexcept {
    vuerr::Status status;
    pointers.resize(count, status);
    // The outcome is read before the status is released.
    const bool grown = !status.isError();
    status.release();
    if (!grown) return false;
    for (size_t i = 0; i < count; ++i) {
        pointers[i] = reinterpret_cast<void*>(start + i * stride);
    }
    return true;
}

}  // namespace vuscopecommon
