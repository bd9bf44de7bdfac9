// The conversion kernels compiled for wider instruction sets (AVX2 and
// AVX-512, without floating-point contraction) and the run-time choice among
// them and the baseline ones.
#pragma once

#include <cstdint>

#include "vusdo/fetch/FetchModifiers.h"

namespace vusdo::conversion {

// True when the processor runs the kernels of that set.
bool useAvx2() noexcept;
bool useAvx512() noexcept;

// The builds of convertFrames (SampleConversion.h) for those sets,
// instantiated for every consumer class and source width.
template <typename T, typename Source, typename Modifier>
void convertFramesAvx2(T* const* buffers, uint64_t position, const Source* source,
                       uint64_t frames, uint64_t channels, const Modifier* modifiers) noexcept;
template <typename T, typename Source, typename Modifier>
void convertFramesAvx512(T* const* buffers, uint64_t position, const Source* source,
                         uint64_t frames, uint64_t channels, const Modifier* modifiers) noexcept;

}  // namespace vusdo::conversion
