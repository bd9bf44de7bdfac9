// Defines one instruction set's entry point of the conversion kernels: the
// including file sets VU_CONVERSION_ISA to the set's namespace and expands
// VU_DEFINE_CONVERSION_KERNELS with the entry point's name.
#pragma once

#include "vusdo/fetch/SampleConversion.h"
#include "vusdo/fetch/SampleConversionDispatch.h"

// An explicit instantiation makes the compiler emit the body here, so callers that see only the
// declaration in SampleConversionDispatch.h can link to it. The parameter types must match that
// declaration; noexcept may be left out, as the template supplies it. The macro brings its own
// semicolon.
#define VU_CONVERSION_KERNEL_INSTANCE(function, T, Source, Modifier)              \
    template void function<T, Source, Modifier>(T* const*, uint64_t, const Source*, \
                                                uint64_t, uint64_t, const Modifier*);

// Source width is chosen independently of the output type, so one line here yields four symbols,
// for 8-, 16-, 32- and 64-bit raw samples.
#define VU_CONVERSION_KERNEL_SOURCES(function, T, Modifier)          \
    VU_CONVERSION_KERNEL_INSTANCE(function, T, int8_t, Modifier)  \
    VU_CONVERSION_KERNEL_INSTANCE(function, T, int16_t, Modifier) \
    VU_CONVERSION_KERNEL_INSTANCE(function, T, int32_t, Modifier) \
    VU_CONVERSION_KERNEL_INSTANCE(function, T, int64_t, Modifier)

// Expand at global scope, since it opens the namespace itself. The qualified call picks the copy
// of convertFrames built under this file's VU_CONVERSION_ISA, which must be set before
// SampleConversion.h is included, or that header falls back to baseline. Six output and modifier
// pairs times four sources give 24 instances; a caller using another combination fails to link
// until its pair is added.
#define VU_DEFINE_CONVERSION_KERNELS(function)                                                   \
    namespace vusdo::conversion {                                                                \
    template <typename T, typename Source, typename Modifier>                                    \
    void function(T* const* buffers, uint64_t position, const Source* source, uint64_t frames,  \
                  uint64_t channels, const Modifier* modifiers) noexcept {                       \
        VU_CONVERSION_ISA::convertFrames(buffers, position, source, frames, channels, modifiers); \
    }                                                                                            \
    VU_CONVERSION_KERNEL_SOURCES(function, double, ScalingCoefficients)                          \
    VU_CONVERSION_KERNEL_SOURCES(function, signed char, RightShiftModifier)                      \
    VU_CONVERSION_KERNEL_SOURCES(function, short, vudatamanip::StaticCastModifier)               \
    VU_CONVERSION_KERNEL_SOURCES(function, int, LeftShiftModifier)                               \
    VU_CONVERSION_KERNEL_SOURCES(function, signed char, vudatamanip::StaticCastModifier)         \
    VU_CONVERSION_KERNEL_SOURCES(function, short, LeftShiftModifier)                             \
    }
