// The conversion kernels built for AVX2 (see the library's CMakeLists.txt:
// -mavx2, no FMA, no floating-point contraction). Only the kernels live
// here; everything else of the data path stays baseline code.
#define VU_CONVERSION_ISA avx2
#include "vusdo/fetch/SampleConversion.h"

#include "vusdo/fetch/SampleConversionDispatch.h"

#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace vusdo::conversion {

// Forwards to the kernel in the avx2 namespace, which keeps it distinct from the baseline
// conversion::convertFrames. Callers must have seen useAvx2() return true, since a processor
// without AVX2 cannot execute this code. The position is the index in each channel's array at
// which the first frame is written.
template <typename T, typename Source, typename Modifier>
void convertFramesAvx2(T* const* buffers, uint64_t position, const Source* source,
                       uint64_t frames, uint64_t channels, const Modifier* modifiers) noexcept {
    avx2::convertFrames(buffers, position, source, frames, channels, modifiers);
}

// Expands one pair of destination type and modifier into four instances, one for each raw sample
// width that DataConsumer::consume accepts.
#define VU_INSTANTIATE_FOR_SOURCE(T, Modifier)                                               \
    template void convertFramesAvx2<T, int8_t, Modifier>(T* const*, uint64_t, const int8_t*,  \
                                                         uint64_t, uint64_t, const Modifier*); \
    template void convertFramesAvx2<T, int16_t, Modifier>(T* const*, uint64_t,                 \
                                                          const int16_t*, uint64_t, uint64_t,  \
                                                          const Modifier*);                    \
    template void convertFramesAvx2<T, int32_t, Modifier>(T* const*, uint64_t,                 \
                                                          const int32_t*, uint64_t, uint64_t,  \
                                                          const Modifier*);                    \
    template void convertFramesAvx2<T, int64_t, Modifier>(T* const*, uint64_t,                 \
                                                          const int64_t*, uint64_t, uint64_t,  \
                                                          const Modifier*);

// The same six pairs as the DataConsumer instances, which makes 24 functions. The template body is
// visible only in this source, so a pair omitted here would leave convertBlock's call undefined at
// link time.
VU_INSTANTIATE_FOR_SOURCE(double, ScalingCoefficients)
VU_INSTANTIATE_FOR_SOURCE(signed char, RightShiftModifier)
VU_INSTANTIATE_FOR_SOURCE(short, vudatamanip::StaticCastModifier)
VU_INSTANTIATE_FOR_SOURCE(int, LeftShiftModifier)
VU_INSTANTIATE_FOR_SOURCE(signed char, vudatamanip::StaticCastModifier)
VU_INSTANTIATE_FOR_SOURCE(short, LeftShiftModifier)

#undef VU_INSTANTIATE_FOR_SOURCE

}  // namespace vusdo::conversion
