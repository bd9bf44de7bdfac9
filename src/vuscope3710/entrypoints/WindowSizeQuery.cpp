/*
 * Answers a fetch with information records alone, from which firstCount reads the first waveform's
 * size once prepare has made them.
 */
#include "entrypoints/WindowSizeQuery.h"

#include <new>

#include "entrypoints/WaveformPointers.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

ViStatus tWindowSizeQuery::prepare(int32_t, uint64_t, int32_t numWaveforms, int32_t,
                                   SamplePointers& pointers, WaveformInfoRecord** info) {
    const size_t count = numWaveforms > 0 ? static_cast<size_t>(numWaveforms) : 0;
    if (!pointWaveforms(pointers, count, 0, 0)) return kOutOfMemory;
    try {
        // Replaces every record, so no count from an earlier query survives.
        records_.assign(count, WaveformInfoRecord{});
    } catch (const std::bad_alloc&) {
        return kOutOfMemory;
    }
    if (info != nullptr) *info = records_.data();
    return 0;
}

uint32_t tWindowSizeQuery::firstCount() const noexcept {
    // A negative count would become huge in the unsigned cast.
    if (records_.empty() || records_.front().sampleCount < 0) return 0;
    return static_cast<uint32_t>(records_.front().sampleCount);
}

}  // namespace vuscopecommon
