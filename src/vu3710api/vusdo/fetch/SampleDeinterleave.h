// Vector shuffles that split frames of interleaved 16-bit samples into one
// array per channel, unchanged (the raw 16-bit to int16 conversion), and the
// stores that put them into the channels' arrays. One channel is a copy (the
// C library's). Without AVX-512: five to eight channels (three to eight with
// SSE2 only) by an 8x8 transpose of 16-bit words per eight frames, each
// frame's words padded to eight (SSE2 or AVX2 unpacks), and three by word
// blends and one byte shuffle per channel (AVX2); the compiler vectorises the
// others. In the AVX-512 build, every count of 2 to 8 channels (and one for
// blocks larger than the caches) takes steps of 32 frames through two-row word
// permutations (five to eight: a transpose of rows of four whole frames) and
// writes whole 64-byte lines of each channel's array, aligned on their own
// wherever each array starts, reading a source that no whole count of frames
// takes to a line in whole lines too; streaming stores for blocks larger than
// the caches.
// Each function converts whole blocks of frames and returns how many frames it
// wrote; the caller converts the remaining frames one by one. Compiled once per
// instruction set like SampleConversion.h, which includes it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#ifndef VU_CONVERSION_ISA
#define VU_CONVERSION_ISA baseline
#endif

namespace vusdo::conversion {
inline namespace VU_CONVERSION_ISA {

#if defined(__SSE2__)

namespace deinterleave {

// The unpacks, load and store of one vector width (type V of Bits bits, its
// intrinsics' prefix), so that one transpose serves every width.
#define VU_DEINTERLEAVE_VECTOR_WIDTH(V, Bits, prefix)                                        \
    inline V lo16(V a, V b) noexcept { return prefix##_unpacklo_epi16(a, b); }               \
    inline V hi16(V a, V b) noexcept { return prefix##_unpackhi_epi16(a, b); }               \
    inline V lo32(V a, V b) noexcept { return prefix##_unpacklo_epi32(a, b); }               \
    inline V hi32(V a, V b) noexcept { return prefix##_unpackhi_epi32(a, b); }               \
    inline V lo64(V a, V b) noexcept { return prefix##_unpacklo_epi64(a, b); }               \
    inline V hi64(V a, V b) noexcept { return prefix##_unpackhi_epi64(a, b); }               \
    inline void store(int16_t* to, V v) noexcept {                                           \
        prefix##_storeu_si##Bits(reinterpret_cast<V*>(to), v);                               \
    }                                                                                        \
    inline V load##Bits(const int16_t* from) noexcept {                                      \
        return prefix##_loadu_si##Bits(reinterpret_cast<const V*>(from));                    \
    }

VU_DEINTERLEAVE_VECTOR_WIDTH(__m128i, 128, _mm)

#if defined(__AVX2__)
VU_DEINTERLEAVE_VECTOR_WIDTH(__m256i, 256, _mm256)

// 128-bit lanes taken from two places: lane 0 from low, lane 1 from high.
inline __m256i load2x128(const int16_t* low, const int16_t* high) noexcept {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(load128(low)), load128(high), 1);
}
#endif

#undef VU_DEINTERLEAVE_VECTOR_WIDTH

#if defined(__AVX512BW__)
// The 512-bit unpacks; those of 32- and 64-bit elements in their zero-masked
// form with every element kept (the same instruction), as the plain form
// warns of an undefined operand with some compilers.
inline __m512i lo16(__m512i a, __m512i b) noexcept { return _mm512_unpacklo_epi16(a, b); }
inline __m512i hi16(__m512i a, __m512i b) noexcept { return _mm512_unpackhi_epi16(a, b); }
inline __m512i lo32(__m512i a, __m512i b) noexcept {
    return _mm512_maskz_unpacklo_epi32(static_cast<__mmask16>(~0u), a, b);
}
inline __m512i hi32(__m512i a, __m512i b) noexcept {
    return _mm512_maskz_unpackhi_epi32(static_cast<__mmask16>(~0u), a, b);
}
inline __m512i lo64(__m512i a, __m512i b) noexcept {
    return _mm512_maskz_unpacklo_epi64(static_cast<__mmask8>(~0u), a, b);
}
inline __m512i hi64(__m512i a, __m512i b) noexcept {
    return _mm512_maskz_unpackhi_epi64(static_cast<__mmask8>(~0u), a, b);
}
#endif

// Transposes, within every 128-bit lane, the 8x8 matrix of 16-bit words whose
// row i is lane's part of rows[i]: afterwards rows[c] holds word c of every row.
template <typename V>
inline void transpose8x8(V (&rows)[8]) noexcept {
    const V a0 = lo16(rows[0], rows[1]), a1 = hi16(rows[0], rows[1]);
    const V a2 = lo16(rows[2], rows[3]), a3 = hi16(rows[2], rows[3]);
    const V a4 = lo16(rows[4], rows[5]), a5 = hi16(rows[4], rows[5]);
    const V a6 = lo16(rows[6], rows[7]), a7 = hi16(rows[6], rows[7]);
    const V b0 = lo32(a0, a2), b1 = hi32(a0, a2), b2 = lo32(a1, a3), b3 = hi32(a1, a3);
    const V b4 = lo32(a4, a6), b5 = hi32(a4, a6), b6 = lo32(a5, a7), b7 = hi32(a5, a7);
    rows[0] = lo64(b0, b4);
    rows[1] = hi64(b0, b4);
    rows[2] = lo64(b1, b5);
    rows[3] = hi64(b1, b5);
    rows[4] = lo64(b2, b6);
    rows[5] = hi64(b2, b6);
    rows[6] = lo64(b3, b7);
    rows[7] = hi64(b3, b7);
}

// N channels of up to eight, Block frames per step: load(first, i) gives row
// i of the block that starts at first, lane k holding the eight words from
// frame 8k + i on (with fewer than eight channels, the frame and the start of
// the next), so that after the transpose row c holds channel c of the block's
// frames in order. With fewer than eight channels the last rows read into the
// frames after the block, which must be there.
template <size_t N, typename V, uint64_t Block, typename Load>
inline uint64_t transposeWords(int16_t* const* out, uint64_t position, const int16_t* source,
                               uint64_t frames, Load load) noexcept {
    constexpr uint64_t spareFrames = N < 8 ? 7 / N : 0;
    uint64_t f = 0;
    for (; f + Block + spareFrames <= frames; f += Block) {
        const int16_t* first = source + f * N;
        // Unrolled on every optimisation level, so that the rows stay in registers.
        V rows[8];
#pragma GCC unroll 8
        for (size_t i = 0; i < 8; ++i) rows[i] = load(first, i);
        transpose8x8(rows);
#pragma GCC unroll 8
        for (size_t c = 0; c < N; ++c) store(out[c] + position + f, rows[c]);
    }
    return f;
}

#if defined(__AVX2__)
// Three channels: 16 frames are six 8-word chunks x0..x5, loaded as lanes
// {x0,x3}, {x1,x4}, {x2,x5} (two 32-bit blends and one lane swap of three
// whole loads), so that each lane holds 8 whole frames. In 24
// words, channel c's words sit at positions p = 3f + c; as p mod 8 differs
// for the three chunks, two word blends gather channel c's 8 words into one
// lane and a byte shuffle puts them in frame order.
struct ThreeChannelPlan {
    int blendSecond[3];  // word mask per channel: words taken from chunk 1
    int blendThird[3];   // and from chunk 2
    std::array<std::array<int8_t, 16>, 3> order;  // byte shuffle per channel
};

constexpr ThreeChannelPlan threeChannelPlan() noexcept {
    ThreeChannelPlan plan{};
    for (int c = 0; c < 3; ++c) {
        for (int f = 0; f < 8; ++f) {
            const int p = 3 * f + c;
            const int chunk = p / 8, word = p % 8;
            if (chunk == 1) plan.blendSecond[c] |= 1 << word;
            if (chunk == 2) plan.blendThird[c] |= 1 << word;
            plan.order[c][2 * f] = static_cast<int8_t>(2 * word);
            plan.order[c][2 * f + 1] = static_cast<int8_t>(2 * word + 1);
        }
    }
    return plan;
}

template <int C>
inline __m256i gatherChannelOfThree(__m256i x0, __m256i x1, __m256i x2) noexcept {
    constexpr ThreeChannelPlan plan = threeChannelPlan();
    // Named constants: the blends take immediates, also in unoptimised builds.
    constexpr int fromSecond = plan.blendSecond[C];
    constexpr int fromThird = plan.blendThird[C];
    const auto& o = plan.order[C];
    const __m128i order = _mm_setr_epi8(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8],
                                        o[9], o[10], o[11], o[12], o[13], o[14], o[15]);
    __m256i words = _mm256_blend_epi16(x0, x1, fromSecond);
    words = _mm256_blend_epi16(words, x2, fromThird);
    return _mm256_shuffle_epi8(words, _mm256_broadcastsi128_si256(order));
}

inline uint64_t deinterleave3(int16_t* const* out, uint64_t position, const int16_t* source,
                              uint64_t frames) noexcept {
    uint64_t f = 0;
    for (; f + 16 <= frames; f += 16) {
        const int16_t* chunk = source + f * 3;
        const __m256i x01 = load256(chunk), x23 = load256(chunk + 16), x45 = load256(chunk + 32);
        const __m256i x0 = _mm256_blend_epi32(x01, x23, 0xF0);
        const __m256i x1 = _mm256_permute2x128_si256(x01, x45, 0x21);
        const __m256i x2 = _mm256_blend_epi32(x23, x45, 0xF0);
        store(out[0] + position + f, gatherChannelOfThree<0>(x0, x1, x2));
        store(out[1] + position + f, gatherChannelOfThree<1>(x0, x1, x2));
        store(out[2] + position + f, gatherChannelOfThree<2>(x0, x1, x2));
    }
    return f;
}
#endif

#if defined(__AVX512BW__)
// One to four channels, 32 frames per step: the step's N*32 words are
// N rows of 32; channel c's word of frame f sits in row (N*f + c) / 32. One
// two-row word permutation per pair of rows gathers what the pair holds, and
// a masked move keeps it; the plan is worked out at compile time.
template <size_t N>
struct WordGatherPlan {
    static constexpr size_t kPairs = (N + 1) / 2;
    std::array<std::array<std::array<int16_t, 32>, kPairs>, N> index{};
    std::array<std::array<uint32_t, kPairs>, N> fromPair{};  // frames each pair supplies
};

template <size_t N>
constexpr WordGatherPlan<N> wordGatherPlan() noexcept {
    WordGatherPlan<N> plan{};
    for (size_t c = 0; c < N; ++c) {
        for (size_t f = 0; f < 32; ++f) {
            const size_t word = N * f + c, row = word / 32;
            plan.index[c][row / 2][f] = static_cast<int16_t>(word % 32 + (row % 2) * 32);
            plan.fromPair[c][row / 2] |= 1u << f;
        }
    }
    return plan;
}

// The 16-bit lanes [from, to) of a 512-bit vector, as a mask; the bounds are
// clamped to 0..32.
inline __mmask32 laneRange(int64_t from, int64_t to) noexcept {
    const auto below = [](int64_t lane) noexcept {
        return lane <= 0 ? uint64_t{0} : (uint64_t{1} << (lane < 32 ? lane : 32)) - 1;
    };
    return static_cast<__mmask32>(below(to) & ~below(from));
}

// The N rows of a step of 32 frames that starts at first, of which only the
// first `words` words are read (a short last step; the others read as zero).
template <size_t N>
struct Rows {
    __m512i row[N];

    __m512i& operator[](size_t i) noexcept { return row[i]; }
    const __m512i& operator[](size_t i) const noexcept { return row[i]; }
};

template <size_t N>
inline Rows<N> loadRows(const int16_t* first, uint64_t words = 32 * N) noexcept {
    Rows<N> rows;
    if (words >= 32 * N) {
#pragma GCC unroll 8
        for (size_t i = 0; i < N; ++i) rows[i] = _mm512_loadu_si512(first + 32 * i);
    } else {
#pragma GCC unroll 8
        for (size_t i = 0; i < N; ++i) {
            const int64_t left = static_cast<int64_t>(words) - static_cast<int64_t>(32 * i);
            rows[i] = _mm512_maskz_loadu_epi16(laneRange(0, left), first + 32 * i);
        }
    }
    return rows;
}

// The rows of the steps of a source that no whole count of frames takes to a
// 64-byte line, read as whole lines and shifted into place (a load across two
// lines costs nearly two): `skew` words past a line, 1 to 31 (0: not used).
// Reads from the step at first on; next() gives the rows of that step and
// moves on, and reads the line after that step's rows too.
template <size_t N>
class AlignedRows {
public:
    AlignedRows(const int16_t* first, uint64_t skew) noexcept
        : line_(first - skew),
          shift_(_mm512_add_epi16(
              _mm512_set_epi16(31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                               14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
              _mm512_set1_epi16(static_cast<int16_t>(skew)))),
          carry_(_mm512_maskz_loadu_epi16(laneRange(skew == 0 ? 32 : static_cast<int64_t>(skew), 32),
                                          line_)) {}

    Rows<N> next() noexcept {
        Rows<N> rows;
#pragma GCC unroll 8
        for (size_t i = 0; i < N; ++i) {
            const __m512i line = _mm512_load_si512(line_ + 32 * (i + 1));
            rows[i] = _mm512_permutex2var_epi16(carry_, shift_, line);
            carry_ = line;
        }
        line_ += 32 * N;
        return rows;
    }

private:
    const int16_t* line_;
    __m512i shift_;
    __m512i carry_;
};

// The N rows of one step of 32 frames (a zero row pads an odd count), and
// each channel's words of them; slotOf tells where a frame's word lands.
template <size_t N>
struct FrameRows {
    __m512i rows[N + N % 2];

    static constexpr bool kInFrameOrder = true;
    static constexpr size_t slotOf(size_t frame) noexcept { return frame; }

    explicit FrameRows(const Rows<N>& loaded) noexcept {
#pragma GCC unroll 8
        for (size_t i = 0; i < N; ++i) rows[i] = loaded[i];
        if constexpr (N % 2 != 0) rows[N] = _mm512_setzero_si512();
    }

    // Channel c's words of the 32 frames, in frame order.
    __m512i channel(size_t c) const noexcept {
        if constexpr (N == 1) {
            (void)c;
            return rows[0];
        } else {
            static constexpr WordGatherPlan<N> plan = wordGatherPlan<N>();
            __m512i words = _mm512_permutex2var_epi16(
                rows[0], _mm512_loadu_si512(plan.index[c][0].data()), rows[1]);
#pragma GCC unroll 4
            for (size_t p = 1; p < plan.kPairs; ++p) {
                const __m512i pair = _mm512_permutex2var_epi16(
                    rows[2 * p], _mm512_loadu_si512(plan.index[c][p].data()), rows[2 * p + 1]);
                words = _mm512_mask_mov_epi16(words, plan.fromPair[c][p], pair);
            }
            return words;
        }
    }
};

// Where the rows of four whole frames of fewer than eight channels come from:
// row i is frames 4i to 4i + 3, a frame's N words padded to eight, and lies
// within loaded rows row[i] and row[i] + 1 (a two-row word permutation).
template <size_t N>
struct FrameSpread {
    std::array<size_t, 8> row{};
    std::array<std::array<int16_t, 32>, 8> index{};
};

template <size_t N>
constexpr FrameSpread<N> frameSpread() noexcept {
    FrameSpread<N> spread{};
    for (size_t i = 0; i < 8; ++i) {
        const size_t firstWord = 4 * N * i;
        spread.row[i] = firstWord / 32;
        for (size_t k = 0; k < 4; ++k) {
            for (size_t w = 0; w < 8; ++w) {
                const size_t word = firstWord + N * k + (w < N ? w : 0);
                spread.index[i][8 * k + w] = static_cast<int16_t>(word - 32 * spread.row[i]);
            }
        }
    }
    return spread;
}

// Five to eight channels: rows of four whole frames (with fewer than eight
// channels spread from the loaded rows, one permutation per row), transposed
// within each 128-bit lane (three unpacks per channel instead of up to seven
// permutations and moves), so that frame 4i + k of a channel lands in word
// 8k + i.
template <size_t N>
    requires(N >= 5 && N <= 8)
struct FrameRows<N> {
    __m512i rows[8];

    static constexpr bool kInFrameOrder = false;
    static constexpr size_t slotOf(size_t frame) noexcept { return 8 * (frame % 4) + frame / 4; }

    explicit FrameRows(const Rows<N>& loaded) noexcept {
        if constexpr (N == 8) {
#pragma GCC unroll 8
            for (size_t i = 0; i < 8; ++i) rows[i] = loaded[i];
        } else {
            static constexpr FrameSpread<N> spread = frameSpread<N>();
#pragma GCC unroll 8
            for (size_t i = 0; i < 8; ++i) {
                const size_t next = spread.row[i] + 1 < N ? spread.row[i] + 1 : spread.row[i];
                rows[i] = _mm512_permutex2var_epi16(
                    loaded[spread.row[i]], _mm512_loadu_si512(spread.index[i].data()), loaded[next]);
            }
        }
        transpose8x8(rows);
    }

    __m512i channel(size_t c) const noexcept { return rows[c]; }
};

// For every lead of 0 to 31 words: the word permutation of two steps' channel
// vectors that gives frames lead to lead + 31 in order.
template <size_t N>
struct LineShifts {
    std::array<std::array<int16_t, 32>, 32> index{};
};

template <size_t N>
constexpr LineShifts<N> lineShifts() noexcept {
    LineShifts<N> shifts{};
    for (size_t lead = 0; lead < 32; ++lead) {
        for (size_t i = 0; i < 32; ++i) {
            const size_t frame = lead + i;
            shifts.index[lead][i] = static_cast<int16_t>(
                frame < 32 ? FrameRows<N>::slotOf(frame) : 32 + FrameRows<N>::slotOf(frame - 32));
        }
    }
    return shifts;
}

// Whether every destination starts on a word boundary (the line stores
// below need their lines aligned).
inline bool wholeWords(int16_t* const* out, size_t channels) noexcept {
    uintptr_t low = 0;
    for (size_t c = 0; c < channels; ++c) low |= reinterpret_cast<uintptr_t>(out[c]);
    return (low & 1) == 0;
}

// Whether every destination starts on a 64-byte line.
inline bool onLines(int16_t* const* out, uint64_t position, size_t channels) noexcept {
    uintptr_t low = 0;
    for (size_t c = 0; c < channels; ++c) low |= reinterpret_cast<uintptr_t>(out[c] + position);
    return (low & 63) == 0;
}

// The steps of 32 frames by which the streaming stores' source is asked for
// ahead: the processor's own prefetch fell behind on some blocks (seven and
// eight channels from a source on a line: 0.9-1.0 x a memcpy of the same
// bytes without it, 1.0-1.3 x with it).
inline constexpr uint64_t kStreamingPrefetchSteps = 8;

// Writes whole 64-byte lines of every channel's destination, each aligned on
// its own: a vector store across two lines costs nearly two stores. Where the
// destinations do not all start on a line (Shifted), each step of 32 frames
// gives, per channel, the line that starts `lead` words into the previous
// step's frames (a two-vector word shift, `lead` being the words from the
// channel's first frame to its next line); the frames before the first whole
// line and after the last are the masked parts of the lines around them.
// Streaming stores write whole lines to memory without reading them first and
// without evicting the caches (for blocks larger than the caches); otherwise
// the lines are ordinary stores. Writes every frame; callers make sure there
// is at least one step of frames, that the destinations hold whole words, and
// without Shifted, that they start on lines.
template <size_t N, bool Streaming, bool Shifted>
inline void lineWords(int16_t* const* out, uint64_t position, const int16_t* source,
                      uint64_t frames) noexcept {
    const uint64_t steps = frames / 32;
    int16_t* line[N];
    int64_t lead[N];
    __m512i shift[N], previous[N];
    static constexpr LineShifts<N> shifts = lineShifts<N>();
    // The line of channel c that ends `lead` words into step words, after the
    // line that ends `lead` words into the step before, earlier.
    const auto shifted = [&](size_t c, __m512i earlier, __m512i words) noexcept {
        if constexpr (Shifted) {
            return _mm512_permutex2var_epi16(earlier, shift[c], words);
        } else {
            (void)c;
            (void)earlier;
            return words;
        }
    };
    {
        const FrameRows<N> step(loadRows<N>(source));
#pragma GCC unroll 8
        for (size_t c = 0; c < N; ++c) {
            int16_t* const start = out[c] + position;
            // Unshifted, every line holds one whole step: as a shift by a whole line.
            lead[c] = 32;
            if constexpr (Shifted) {
                lead[c] = ((0 - reinterpret_cast<intptr_t>(start)) & 63) / 2;
                shift[c] = _mm512_loadu_si512(shifts.index[lead[c]].data());
            }
            line[c] = start + lead[c];
            previous[c] = step.channel(c);
            if (lead[c] != 0) {
                // Frames 0 to lead - 1: the top words of the line before.
                void* const before =
                    reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(line[c]) - 64);
                _mm512_mask_storeu_epi16(before, laneRange(32 - lead[c], 32),
                                         shifted(c, previous[c], previous[c]));
            }
        }
    }
    // A source off its line (on a word) is read in whole lines, but for the
    // last whole step, which would read the line past the block's end.
    const uintptr_t address = reinterpret_cast<uintptr_t>(source);
    const uint64_t skew = (address & 1) == 0 && steps >= 3 ? (address & 63) / sizeof(int16_t) : 0;
    AlignedRows<N> lines(source + 32 * N, skew);
    for (uint64_t k = 1; k < steps; ++k) {
        if constexpr (Streaming) {
            // Blocks this large come from memory: each step asks for the
            // source's lines a few steps ahead (past the block's end they are
            // only hints, which never fault).
            const uintptr_t ahead = address + 64 * N * (k + kStreamingPrefetchSteps);
#pragma GCC unroll 8
            for (size_t i = 0; i < N; ++i) {
                _mm_prefetch(reinterpret_cast<const char*>(ahead + 64 * i), _MM_HINT_T0);
            }
        }
        const FrameRows<N> step(skew != 0 && k + 1 < steps ? lines.next()
                                                           : loadRows<N>(source + 32 * k * N));
#pragma GCC unroll 8
        for (size_t c = 0; c < N; ++c) {
            const __m512i words = step.channel(c);
            if constexpr (Streaming) {
                _mm512_stream_si512(reinterpret_cast<__m512i*>(line[c]),
                                    shifted(c, previous[c], words));
            } else {
                _mm512_store_si512(line[c], shifted(c, previous[c], words));
            }
            line[c] += 32;
            previous[c] = words;
        }
    }
    if constexpr (Streaming) _mm_sfence();
    // The frames after the last whole line: the short step left (frames 32 *
    // steps on) completes the next line and may begin the one after it.
    const uint64_t rest = frames - 32 * steps;
    const FrameRows<N> step(loadRows<N>(source + 32 * steps * N, rest * N));
#pragma GCC unroll 8
    for (size_t c = 0; c < N; ++c) {
        const int64_t left = 32 + static_cast<int64_t>(rest) - lead[c];
        const __m512i words = step.channel(c);
        _mm512_mask_storeu_epi16(line[c], laneRange(0, left), shifted(c, previous[c], words));
        if (left > 32) {
            _mm512_mask_storeu_epi16(line[c] + 32, laneRange(0, left - 32),
                                     shifted(c, words, words));
        }
    }
}

// The same, chosen by the block's size and the destinations' alignment (a
// step's words out of frame order are always shifted, by a whole line).
template <size_t N>
inline void lineWords(int16_t* const* out, uint64_t position, const int16_t* source,
                      uint64_t frames, bool streaming) noexcept {
    const bool aligned = FrameRows<N>::kInFrameOrder && onLines(out, position, N);
    if (streaming) {
        if (aligned) return lineWords<N, true, false>(out, position, source, frames);
        return lineWords<N, true, true>(out, position, source, frames);
    }
    if (aligned) return lineWords<N, false, false>(out, position, source, frames);
    return lineWords<N, false, true>(out, position, source, frames);
}
#endif

}  // namespace deinterleave

#endif  // __SSE2__

// Whether this build writes every channel's destination in whole 64-byte
// lines of its own, wherever each starts (lineWords); builds without it leave
// the alignment of their stores to the caller.
#if defined(__AVX512BW__)
inline constexpr bool kAlignsEachDestination = true;
#else
inline constexpr bool kAlignsEachDestination = false;
#endif

// Blocks whose output is at least this large go to memory with streaming
// stores where the build has them: ordinary stores read every destination
// line first, and such blocks do not stay in the core's caches anyway. From
// 2 MiB on streaming was faster on the processor measured (1.0-1.2 x a memcpy
// of the raw bytes against 0.6-0.9 x); at 1 MiB both were as fast, and
// ordinary stores leave the output in the caches for whoever reads it next.
inline constexpr uint64_t kStreamingBytes = uint64_t{2} << 20;

// Whether a block of frames of N channels of 16-bit words is that large.
template <size_t N>
inline constexpr bool streamingSize(uint64_t frames) noexcept {
    return frames * N * sizeof(int16_t) >= kStreamingBytes;
}

// Whether a block of one channel's words goes through the C library's copy:
// it writes whole lines without reading them first where it can, which no
// vector store does; only the streaming stores of blocks larger than the
// caches beat it.
template <size_t N>
inline bool copiedWhole(uint64_t frames) noexcept {
    return N == 1 && !(kAlignsEachDestination && streamingSize<N>(frames));
}

// Copies whole blocks of N-channel frames of 16-bit samples into the channels'
// arrays from position on; returns the frames done (0 where this build has no
// shuffle for N).
template <size_t N>
inline uint64_t deinterleaveWords(int16_t* const* out, uint64_t position, const int16_t* source,
                                  uint64_t frames) noexcept {
    if (copiedWhole<N>(frames)) {
        if (frames != 0) std::memcpy(out[0] + position, source, frames * sizeof(int16_t));
        return frames;
    }
#if defined(__AVX512BW__)
    if constexpr (N <= 8) {
        if (frames >= 32 && deinterleave::wholeWords(out, N)) {
            deinterleave::lineWords<N>(out, position, source, frames, streamingSize<N>(frames));
            return frames;
        }
    }
#endif
#if defined(__AVX2__)
    if constexpr (N >= 5 && N <= 8) {
        return deinterleave::transposeWords<N, __m256i, 16>(
            out, position, source, frames,
            [](const int16_t* first, size_t i) noexcept {
                return deinterleave::load2x128(first + N * i, first + N * (8 + i));
            });
    }
#elif defined(__SSE2__)
    if constexpr (N >= 3 && N <= 8) {
        return deinterleave::transposeWords<N, __m128i, 8>(
            out, position, source, frames,
            [](const int16_t* first, size_t i) noexcept {
                return deinterleave::load128(first + N * i);
            });
    }
#endif
#if defined(__AVX2__)
    if constexpr (N == 3) return deinterleave::deinterleave3(out, position, source, frames);
#endif
    (void)out;
    (void)position;
    (void)source;
    (void)frames;
    return 0;
}

}  // namespace VU_CONVERSION_ISA
}  // namespace vusdo::conversion
