// The inner loop of every fetch: frames of `channels` interleaved raw samples
// to one destination array per channel, each sample converted with its
// channel's modifier. Integer outputs keep the raw sample's top bit in the
// destination's top bit (shifts); scaled output multiplies, then adds, each
// step rounded to double on its own (never a fused multiply-add).
//
// The loop is unrolled at compile time for 1, 2, 3, 4 and 8 channels (8 in
// two passes of four), so each destination is written with unit stride and
// the compiler can vectorise; other counts walk channel by channel. Raw 16-bit
// samples to int16 (up to eight channels, five to seven unrolled as well) go
// through explicit shuffles and line-aligned or streaming stores
// (SampleDeinterleave.h) first where the build has them, after the frames that
// bring the loads or stores to 64-byte lines. The code is compiled
// once per instruction set (DataConsumer.cpp, DataConsumerAvx2.cpp,
// DataConsumerAvx512.cpp): the including file names its set in
// VU_CONVERSION_ISA, which keeps the copies apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "vusdo/fetch/FetchModifiers.h"
#include "vusdo/fetch/SampleDeinterleave.h"

#ifndef VU_CONVERSION_ISA
#define VU_CONVERSION_ISA baseline
#endif

namespace vusdo::conversion {
inline namespace VU_CONVERSION_ISA {

template <typename T, typename Source>
inline T convertSample(Source s, vudatamanip::StaticCastModifier) noexcept {
    return static_cast<T>(s);
}

template <typename T, typename Source>
inline T convertSample(Source s, LeftShiftModifier m) noexcept {
    // 64-bit sources keep their low 32 bits; the shift count is taken modulo 32.
    const uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(s));
    return static_cast<T>(static_cast<int32_t>(bits << (static_cast<uint32_t>(m.shift) & 31u)));
}

template <typename T, typename Source>
inline T convertSample(Source s, RightShiftModifier m) noexcept {
    if constexpr (sizeof(Source) == 8) {
        return static_cast<T>(s >> (static_cast<uint32_t>(m.shift) & 63u));
    } else {
        return static_cast<T>(static_cast<int32_t>(s) >> (static_cast<uint32_t>(m.shift) & 31u));
    }
}

template <typename T, typename Source>
inline T convertSample(Source s, const ScalingCoefficients& m) noexcept {
    // Two statements, so that no compiler setting fuses them into one rounding.
    const double product = static_cast<double>(s) * m.gain;
    return product + m.offset;
}

template <size_t N, typename T, typename Source, typename Modifier>
inline void convertUnrolled(T* const* buffers, uint64_t position, const Source* __restrict source,
                            uint64_t frames, const Modifier* modifiers) noexcept {
    if constexpr (N == 1) {
        T* __restrict out = buffers[0] + position;
        const Modifier m = modifiers[0];
        for (uint64_t f = 0; f < frames; ++f) out[f] = convertSample<T>(source[f], m);
    } else if constexpr (N == 8) {
        // Eight streams at once defeat the vectoriser: two passes over four
        // channels each, every pass writing four unit-stride destinations.
        for (size_t half = 0; half < N; half += 4) {
            T* out[4];
            Modifier m[4];
            for (size_t c = 0; c < 4; ++c) {
                out[c] = buffers[half + c] + position;
                m[c] = modifiers[half + c];
            }
            for (uint64_t f = 0; f < frames; ++f) {
                const Source* __restrict frame = source + f * N + half;
                for (size_t c = 0; c < 4; ++c) out[c][f] = convertSample<T>(frame[c], m[c]);
            }
        }
    } else {
        T* out[N];
        Modifier m[N];
        for (size_t c = 0; c < N; ++c) {
            out[c] = buffers[c] + position;
            m[c] = modifiers[c];
        }
        for (uint64_t f = 0; f < frames; ++f) {
            const Source* __restrict frame = source + f * N;
            for (size_t c = 0; c < N; ++c) out[c][f] = convertSample<T>(frame[c], m[c]);
        }
    }
}

// Raw 16-bit samples to int16 unchanged: the deinterleaving shuffles serve.
template <typename T, typename Source, typename Modifier>
inline constexpr bool kWordCopy = std::is_same_v<T, int16_t> && std::is_same_v<Source, int16_t> &&
                                  std::is_same_v<Modifier, vudatamanip::StaticCastModifier>;

// Blocks of at least this many frames have their first frames converted one
// by one where that brings the vector loads and stores to 64-byte lines: a
// vector access across two lines costs nearly two.
inline constexpr uint64_t kLongBlockFrames = 1024;

// The frames of N channels of 16-bit words that take a source at the given
// address to the next 64-byte line; 0 where no whole count of frames does.
template <size_t N>
inline uint64_t framesBeforeSourceLine(const void* source) noexcept {
    static constexpr auto kLeads = [] {
        std::array<uint8_t, 32> leads{};  // by the words left to the line
        for (size_t words = 0; words < 32; ++words)
            for (size_t lead = 0; lead < 32; ++lead)
                if ((N * lead) % 32 == words) {
                    leads[words] = static_cast<uint8_t>(lead);
                    break;
                }
        return leads;
    }();
    const uintptr_t address = reinterpret_cast<uintptr_t>(source);
    if ((address & 1) != 0) return 0;
    return kLeads[((0 - address) & 63) / 2];
}

// Where every destination sits at the same distance from a 64-byte line, the
// frames that take them all to the next line; otherwise -1.
template <size_t N>
inline int64_t framesBeforeSharedDestinationLine(int16_t* const* buffers, uint64_t position) noexcept {
    const uintptr_t first = reinterpret_cast<uintptr_t>(buffers[0] + position);
    for (size_t c = 1; c < N; ++c) {
        if (((reinterpret_cast<uintptr_t>(buffers[c] + position) ^ first) & 63) != 0) return -1;
    }
    if ((first & 1) != 0) return -1;
    return static_cast<int64_t>(((0 - first) & 63) / sizeof(int16_t));
}

// The frames converted one by one before the shuffles of a long block (none
// before a whole copy). Builds that write each destination in lines of its
// own take the source to a line; the others take the destinations to a line
// where they share one distance from it (stores across lines cost more than
// loads), otherwise the source.
template <size_t N>
inline uint64_t framesBeforeLines(int16_t* const* buffers, uint64_t position,
                                  const int16_t* source, uint64_t frames) noexcept {
    if (copiedWhole<N>(frames)) return 0;
    if constexpr (!kAlignsEachDestination) {
        const int64_t shared = framesBeforeSharedDestinationLine<N>(buffers, position);
        if (shared >= 0) return static_cast<uint64_t>(shared);
    }
    return framesBeforeSourceLine<N>(source);
}

template <size_t N, typename T, typename Source, typename Modifier>
inline void convertFixed(T* const* buffers, uint64_t position, const Source* source,
                         uint64_t frames, const Modifier* modifiers) noexcept {
    if constexpr (kWordCopy<T, Source, Modifier>) {
        if (frames >= kLongBlockFrames) {
            const uint64_t lead = framesBeforeLines<N>(buffers, position, source, frames);
            convertUnrolled<N>(buffers, position, source, lead, modifiers);
            position += lead;
            source += lead * N;
            frames -= lead;
        }
        // The shuffles take whole blocks; the unrolled loop finishes the frames left.
        const uint64_t done = deinterleaveWords<N>(buffers, position, source, frames);
        position += done;
        source += done * N;
        frames -= done;
    }
    convertUnrolled<N>(buffers, position, source, frames, modifiers);
}

template <typename T, typename Source, typename Modifier>
inline void convertAnyCount(T* const* buffers, uint64_t position, const Source* __restrict source,
                            uint64_t frames, uint64_t channels, const Modifier* modifiers) noexcept {
    for (uint64_t c = 0; c < channels; ++c) {
        T* __restrict out = buffers[c] + position;
        const Modifier m = modifiers[c];
        const Source* __restrict in = source + c;
        for (uint64_t f = 0; f < frames; ++f) out[f] = convertSample<T>(in[f * channels], m);
    }
}

// Writes frames frames from source into buffers[c][position...].
template <typename T, typename Source, typename Modifier>
void convertFrames(T* const* buffers, uint64_t position, const Source* source, uint64_t frames,
                   uint64_t channels, const Modifier* modifiers) noexcept {
    switch (channels) {
        case 1: return convertFixed<1>(buffers, position, source, frames, modifiers);
        case 2: return convertFixed<2>(buffers, position, source, frames, modifiers);
        case 3: return convertFixed<3>(buffers, position, source, frames, modifiers);
        case 4: return convertFixed<4>(buffers, position, source, frames, modifiers);
        case 8: return convertFixed<8>(buffers, position, source, frames, modifiers);
        default: break;
    }
    if constexpr (kWordCopy<T, Source, Modifier>) {
        switch (channels) {
            case 5: return convertFixed<5>(buffers, position, source, frames, modifiers);
            case 6: return convertFixed<6>(buffers, position, source, frames, modifiers);
            case 7: return convertFixed<7>(buffers, position, source, frames, modifiers);
            default: break;
        }
    }
    convertAnyCount(buffers, position, source, frames, channels, modifiers);
}

}  // namespace VU_CONVERSION_ISA
}  // namespace vusdo::conversion
