#include "vusdo/fetch/SampleConversion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "vusdo/fetch/SampleConversionDispatch.h"

namespace {

// The conversions written out plainly, one sample at a time.
template <typename T, typename Source>
T reference(Source s, vudatamanip::StaticCastModifier) {
    return static_cast<T>(s);
}
template <typename T, typename Source>
T reference(Source s, vusdo::LeftShiftModifier m) {
    const uint32_t low = static_cast<uint32_t>(static_cast<uint64_t>(s));
    return static_cast<T>(static_cast<int32_t>(low << (m.shift % 32)));
}
template <typename T, typename Source>
T reference(Source s, vusdo::RightShiftModifier m) {
    return static_cast<T>(static_cast<int64_t>(s) >> m.shift);
}
template <typename T, typename Source>
T reference(Source s, const vusdo::ScalingCoefficients& m) {
    volatile double product = static_cast<double>(s) * m.gain;  // rounded before the sum
    return product + m.offset;
}

template <typename T, typename Source, typename Modifier>
using Kernel = void (*)(T* const*, uint64_t, const Source*, uint64_t, uint64_t,
                        const Modifier*) noexcept;

// Every build of the kernels the processor runs (baseline, AVX2, AVX-512).
template <typename T, typename Source, typename Modifier>
std::vector<std::pair<const char*, Kernel<T, Source, Modifier>>> runnableBuilds() {
    std::vector<std::pair<const char*, Kernel<T, Source, Modifier>>> builds{
        {"baseline", &vusdo::conversion::baseline::convertFrames<T, Source, Modifier>}};
    if (vusdo::conversion::useAvx2()) {
        builds.emplace_back("avx2", &vusdo::conversion::convertFramesAvx2<T, Source, Modifier>);
    }
    if (vusdo::conversion::useAvx512()) {
        builds.emplace_back("avx512",
                            &vusdo::conversion::convertFramesAvx512<T, Source, Modifier>);
    }
    return builds;
}

// Every build writes, for every channel count, frame count (around the vector
// blocks, so that the scalar tail runs too), destination offset and source
// alignment, exactly the reference values at positions [position, position +
// frames) of each channel and nothing outside them.
template <typename T, typename Source, typename Modifier>
void expectBuildsMatchReference(Modifier modifier) {
    const uint64_t frameCounts[] = {0,  1,  2,  7,  8,  9,  15,  16,  17,
                                    31, 32, 33, 63, 64, 65, 200, 1001};
    const uint64_t positions[] = {0, 1, 3};
    const uint64_t margin = 5;
    const T sentinel = static_cast<T>(0x5A);
    for (const auto& [build, kernel] : runnableBuilds<T, Source, Modifier>()) {
        for (uint64_t channels : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
            const std::vector<Modifier> modifiers(channels, modifier);
            for (uint64_t frames : frameCounts) {
                // One spare sample in front: a source one sample off its alignment.
                std::vector<Source> storage(frames * channels + 1);
                uint64_t state = 0x9E3779B97F4A7C15ull * (channels + 31 * frames);
                for (Source& sample : storage) {
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    sample = static_cast<Source>(state >> 17);
                }
                for (uint64_t skew : {0u, 1u}) {
                    const Source* raw = storage.data() + skew;
                    for (uint64_t position : positions) {
                        const uint64_t length = position + frames + margin;
                        std::vector<std::vector<T>> out(channels, std::vector<T>(length, sentinel));
                        std::vector<T*> pointers;
                        for (auto& channel : out) pointers.push_back(channel.data());
                        kernel(pointers.data(), position, raw, frames, channels, modifiers.data());
                        for (uint64_t c = 0; c < channels; ++c) {
                            std::vector<T> expected(length, sentinel);
                            for (uint64_t f = 0; f < frames; ++f) {
                                expected[position + f] =
                                    reference<T>(raw[f * channels + c], modifier);
                            }
                            ASSERT_EQ(0, std::memcmp(expected.data(), out[c].data(),
                                                     sizeof(T) * length))
                                << build << ": channels " << channels << ", channel " << c
                                << ", frames " << frames << ", position " << position
                                << ", source skew " << skew;
                        }
                    }
                }
            }
        }
    }
}

TEST(SampleConversionBuilds, EveryBuildWritesTheReferenceValuesAndNothingElse) {
    expectBuildsMatchReference<double, int16_t>(vusdo::ScalingCoefficients{0.001, -0.05});
    expectBuildsMatchReference<double, int8_t>(vusdo::ScalingCoefficients{-3.5e-3, 0.25});
    expectBuildsMatchReference<double, int32_t>(vusdo::ScalingCoefficients{1e-9, 0.0});
    expectBuildsMatchReference<signed char, int16_t>(vusdo::RightShiftModifier{8});
    expectBuildsMatchReference<short, int16_t>(vudatamanip::StaticCastModifier{});
    expectBuildsMatchReference<int, int16_t>(vusdo::LeftShiftModifier{16});
    expectBuildsMatchReference<signed char, int8_t>(vudatamanip::StaticCastModifier{});
    expectBuildsMatchReference<short, int8_t>(vusdo::LeftShiftModifier{8});
    expectBuildsMatchReference<int, int8_t>(vusdo::LeftShiftModifier{24});
    expectBuildsMatchReference<int, int64_t>(vusdo::LeftShiftModifier{4});
    expectBuildsMatchReference<signed char, int64_t>(vusdo::RightShiftModifier{40});
}

// Raw 16-bit blocks to int16 large enough for streaming stores (where the
// build has them), through every build, for every channel count: each
// channel's destination carved from one array at its own distance from a
// cache line, the source one word off its alignment, frame counts with and
// without a tail. Each channel gets exactly the reference words, and the words
// around them keep their sentinel.
TEST(SampleConversionBuilds, LargeWordBlocksWriteTheReferenceWordsWhateverEachChannelsAlignment) {
    using vudatamanip::StaticCastModifier;
    const StaticCastModifier modifiers[8] = {};
    const int16_t sentinel = 0x5A5A;
    const uint64_t margin = 40;
    struct Case {
        uint64_t extraFrames;  // past the smallest streamed block
        uint64_t position;
        uint64_t firstLead;  // words of channel 0 past a 64-byte boundary
    };
    const Case cases[] = {{0, 0, 0}, {45, 3, 11}, {31, 1, 30}};
    for (const auto& [build, kernel] : runnableBuilds<short, int16_t, StaticCastModifier>()) {
        for (uint64_t channels = 1; channels <= 8; ++channels) {
            for (const Case& test : cases) {
                const uint64_t frameBytes = channels * sizeof(int16_t);
                const uint64_t frames =
                    (vusdo::conversion::kStreamingBytes + frameBytes - 1) / frameBytes +
                    test.extraFrames;
                std::vector<int16_t> storage(frames * channels + 1);
                uint64_t state = 0x2545F4914F6CDD1Dull * (channels + 7 * test.extraFrames);
                for (int16_t& sample : storage) {
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    sample = static_cast<int16_t>(state >> 29);
                }
                const int16_t* raw = storage.data() + 1;

                // Channel c starts (firstLead + 7c) mod 32 words past a line.
                const uint64_t stride = (frames + test.position + 2 * margin + 63) / 32 * 32;
                std::vector<int16_t> out(stride * channels + 32, sentinel);
                const uint64_t toLine =
                    ((0 - reinterpret_cast<uintptr_t>(out.data())) & 63) / sizeof(int16_t);
                std::vector<int16_t*> pointers;
                for (uint64_t c = 0; c < channels; ++c) {
                    pointers.push_back(out.data() + toLine + c * stride + margin +
                                       (test.firstLead + 7 * c) % 32 - test.position);
                }
                kernel(pointers.data(), test.position, raw, frames, channels, modifiers);
                for (uint64_t c = 0; c < channels; ++c) {
                    const int16_t* first = pointers[c] + test.position;
                    uint64_t wrong = 0;
                    while (wrong < frames && first[wrong] == raw[wrong * channels + c]) ++wrong;
                    ASSERT_EQ(frames, wrong)
                        << build << ": channels " << channels << ", channel " << c << ", frames "
                        << frames << ", position " << test.position << ": first wrong frame";
                    for (uint64_t i = 1; i <= margin; ++i) {
                        ASSERT_EQ(sentinel, first[-static_cast<int64_t>(i)])
                            << build << ": channels " << channels << ", channel " << c
                            << ": written " << i << " words before the first frame";
                        ASSERT_EQ(sentinel, first[frames + i - 1])
                            << build << ": channels " << channels << ", channel " << c
                            << ": written " << i << " words after the last frame";
                    }
                }
            }
        }
    }
}

// Raw 16-bit blocks to int16 long enough that their first frames are converted
// one by one until the source reaches a 64-byte line, below the streaming
// size: through every build and channel count, from a source at every word
// offset from a line (some offsets no whole count of frames reaches), with and
// without a tail. Each channel gets exactly the reference words; the words
// around them keep their sentinel.
TEST(SampleConversionBuilds, LongWordBlocksWriteTheReferenceWordsFromEverySourceOffset) {
    using vudatamanip::StaticCastModifier;
    const StaticCastModifier modifiers[8] = {};
    const int16_t sentinel = 0x5A5A;
    const uint64_t margin = 3;
    for (const auto& [build, kernel] : runnableBuilds<short, int16_t, StaticCastModifier>()) {
        for (uint64_t channels = 1; channels <= 8; ++channels) {
            for (uint64_t frames : {vusdo::conversion::kLongBlockFrames,
                                    vusdo::conversion::kLongBlockFrames + 45}) {
                std::vector<int16_t> storage(frames * channels + 64);
                uint64_t state = 0x2545F4914F6CDD1Dull * (channels + 3 * frames);
                for (int16_t& sample : storage) {
                    state = state * 6364136223846793005ull + 1442695040888963407ull;
                    sample = static_cast<int16_t>(state >> 29);
                }
                const uint64_t toLine =
                    ((0 - reinterpret_cast<uintptr_t>(storage.data())) & 63) / sizeof(int16_t);
                for (uint64_t offset = 0; offset < 32; ++offset) {
                    const int16_t* raw = storage.data() + toLine + offset;
                    std::vector<std::vector<int16_t>> out(
                        channels, std::vector<int16_t>(frames + 2 * margin, sentinel));
                    std::vector<int16_t*> pointers;
                    for (auto& channel : out) pointers.push_back(channel.data());
                    kernel(pointers.data(), margin, raw, frames, channels, modifiers);
                    for (uint64_t c = 0; c < channels; ++c) {
                        std::vector<int16_t> expected(frames + 2 * margin, sentinel);
                        for (uint64_t f = 0; f < frames; ++f) expected[margin + f] = raw[f * channels + c];
                        ASSERT_EQ(expected, out[c]) << build << ": channels " << channels << ", channel " << c
                                                    << ", frames " << frames << ", source " << offset
                                                    << " words past a line";
                    }
                }
            }
        }
    }
}

// Raw 16-bit blocks to int16 with the block and the channels' arrays where a
// caller may have them: on a 64-byte line, 2 or 16 bytes past one, each
// channel at its own distance from one, all at the same place in a 4 KiB page
// (on a line or 16 bytes past one, as large malloc blocks are). Through every
// build and channel count, for long blocks and for blocks of the streaming
// size, whole steps of frames and with a tail. Each channel gets exactly the
// reference words, and every word around them keeps its sentinel.
TEST(SampleConversionBuilds, WordBlocksWriteTheReferenceWordsInEveryPlacement) {
    using vudatamanip::StaticCastModifier;
    struct Placement {
        const char* name;
        uint64_t sourceByte;       // the block's distance from a line, in bytes
        uint64_t channelByte[8];   // each channel's
        bool aliased;              // all at the same place in a 4 KiB page
    };
    const Placement placements[] = {
        {"on a line", 0, {0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"+2", 2, {2, 2, 2, 2, 2, 2, 2, 2}, false},
        {"+16", 16, {16, 16, 16, 16, 16, 16, 16, 16}, false},
        {"staggered", 16, {0, 18, 36, 54, 8, 26, 44, 62}, false},
        {"4 KiB-aliased on a line", 0, {0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"4 KiB-aliased at +16", 16, {16, 16, 16, 16, 16, 16, 16, 16}, true},
    };
    const StaticCastModifier modifiers[8] = {};
    const int16_t sentinel = 0x5A5A;
    const uint64_t page = 4096 / sizeof(int16_t);  // in words

    // One random source for every case; cases start it at their own place.
    const uint64_t longestBlock = vusdo::conversion::kStreamingBytes / sizeof(int16_t) + 64 * 8;
    std::vector<int16_t> source(longestBlock + 2 * page);
    uint64_t state = 0x2545F4914F6CDD1Dull;
    for (int16_t& sample : source) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        sample = static_cast<int16_t>(state >> 29);
    }
    const auto pageStart = [&](const int16_t* words) {
        return ((0 - reinterpret_cast<uintptr_t>(words)) & 4095) / sizeof(int16_t);
    };
    std::vector<int16_t> out;

    for (const auto& [build, kernel] : runnableBuilds<short, int16_t, StaticCastModifier>()) {
        for (uint64_t channels = 1; channels <= 8; ++channels) {
            const uint64_t streamed =
                (vusdo::conversion::kStreamingBytes / (channels * sizeof(int16_t)) + 31) / 32 * 32;
            const uint64_t long_ = 4 * vusdo::conversion::kLongBlockFrames;
            for (uint64_t frames : {long_, long_ + 45, streamed, streamed + 13}) {
                for (const Placement& placement : placements) {
                    const int16_t* raw = source.data() + pageStart(source.data()) +
                                         (placement.aliased ? 0 : page / 2) +
                                         placement.sourceByte / sizeof(int16_t);
                    // Channel c in a page range of its own, one line after its start
                    // (unless aliased, c * 320 bytes further on).
                    const uint64_t pages = (frames + 64) / page + 1;
                    const uint64_t stride = pages * page + (placement.aliased ? 0 : 160);
                    out.assign(stride * channels + 2 * page, sentinel);
                    const uint64_t base = pageStart(out.data());
                    uint64_t first[8];
                    int16_t* pointers[8];
                    for (uint64_t c = 0; c < channels; ++c) {
                        first[c] = base + c * stride + 32 + placement.channelByte[c] / sizeof(int16_t);
                        pointers[c] = out.data() + first[c];
                    }
                    kernel(pointers, 0, raw, frames, channels, modifiers);

                    uint64_t word = 0;  // every word before channel c's frames: sentinel
                    for (uint64_t c = 0; c <= channels; ++c) {
                        const uint64_t end = c < channels ? first[c] : out.size();
                        while (word < end && out[word] == sentinel) ++word;
                        ASSERT_EQ(end, word) << build << ", " << placement.name << ": channels "
                                             << channels << ", frames " << frames
                                             << ": a word written before channel " << c;
                        if (c == channels) break;
                        uint64_t f = 0;
                        while (f < frames && out[word + f] == raw[f * channels + c]) ++f;
                        ASSERT_EQ(frames, f) << build << ", " << placement.name << ": channels "
                                             << channels << ", channel " << c << ", frames "
                                             << frames << ": first wrong frame";
                        word += frames;
                    }
                }
            }
        }
    }
}

}  // namespace
