// The conversion kernels compiled for AVX2 (without FMA) and the run-time
// choice between them and the baseline ones.
#pragma once

#include <cstdint>

#include "vusdo/fetch/FetchModifiers.h"

namespace vusdo::conversion {

// True when the processor runs the AVX2 kernels.
bool useAvx2() noexcept;

// The AVX2 build of convertFrames (SampleConversion.h), instantiated for
// every consumer class and source width.
template <typename T, typename Source, typename Modifier>
void convertFramesAvx2(T* const* buffers, uint64_t position, const Source* source,
                       uint64_t frames, uint64_t channels, const Modifier* modifiers) noexcept;

}  // namespace vusdo::conversion
