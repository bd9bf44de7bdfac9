// Sample conversion of the fetch data path: raw 8- and 16-bit interleaved
// blocks into int8, int16, int32 or scaled doubles for 1, 2, 3, 4 and 8
// channels (raw 16-bit to int16 also for 5, 6 and 7), blocks of 4 KiB to
// 16 MiB. Each case also times, in the same run and in turn with the
// conversion (so that both see the same machine load), a memcpy of the same
// raw bytes and a copy of the output's bytes, every buffer touched before, and
// reports the conversion's speed relative to both (1.0 = as fast), and the
// heap allocations per block (must be 0); the block and the channels' arrays
// start on 64-byte lines. A second benchmark times the raw 16-bit to int16
// conversion with the block and the arrays placed on purpose (on a line, 2 or
// 16 bytes past one, each channel at its own distance from one, all at the
// same place in a 4 KiB page) and where malloc puts them (one block per
// channel, or one for all), for the kernels the processor is given and for
// the baseline and AVX2 ones, against a memcpy and a copy through vector
// stores of the same bytes. (A whole fetch's walk over its contexts is in
// FetchStagingBench.cpp.)
#include <benchmark/benchmark.h>
#include <immintrin.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "vusdo/fetch/DataConsumer.h"
#include "vusdo/fetch/SampleConversion.h"
#include "vusdo/fetch/SampleConversionDispatch.h"

namespace {

using vubench::secondsPerCallInTurn;

// Memory from malloc or from aligned_alloc, freed with free.
struct FreeMemory {
    void operator()(void* memory) const noexcept { std::free(memory); }
};
using Memory = std::unique_ptr<unsigned char, FreeMemory>;

// Bytes starting on a 4 KiB page, filled with a pattern.
Memory pageAligned(size_t bytes, unsigned char fill) {
    const size_t rounded = (bytes + 4095) / 4096 * 4096;
    Memory memory(static_cast<unsigned char*>(std::aligned_alloc(4096, rounded)));
    if (!memory) throw std::bad_alloc();
    for (size_t i = 0; i < rounded; ++i) memory.get()[i] = static_cast<unsigned char>(fill + i * 131);
    return memory;
}

// The consumer of the fetch strategy for raw width and output type, over
// modifiers suited to it (owned by the caller).
struct ConsumerSetup {
    std::vector<vusdo::ScalingCoefficients> scaling;
    std::vector<vusdo::RightShiftModifier> right;
    std::vector<vudatamanip::StaticCastModifier> casts;
    std::vector<vusdo::LeftShiftModifier> left;
    std::unique_ptr<vusdo::DataConsumerInterface> consumer;
    size_t outputBytes = 0;

    ConsumerSetup(int rawBits, vusdo::FetchDataType type, size_t channels) {
        const uint32_t raw = rawBits == 8 ? 1 : 2;
        using T = vusdo::FetchDataType;
        switch (type) {
            case T::Scaled:
                scaling.assign(channels, {0.001, -0.05});
                consumer = std::make_unique<vusdo::ScaledConsumer>(raw, &scaling);
                outputBytes = 8;
                break;
            case T::Int8:
                outputBytes = 1;
                if (rawBits == 16) {
                    right.assign(channels, {8});
                    consumer = std::make_unique<vusdo::Int8FromWideConsumer>(raw, &right);
                } else {
                    casts.assign(channels, {});
                    consumer = std::make_unique<vusdo::Int8FromNarrowConsumer>(raw, &casts);
                }
                break;
            case T::Int16:
                outputBytes = 2;
                if (rawBits == 16) {
                    casts.assign(channels, {});
                    consumer = std::make_unique<vusdo::Int16FromWideConsumer>(raw, &casts);
                } else {
                    left.assign(channels, {8});
                    consumer = std::make_unique<vusdo::Int16FromNarrowConsumer>(raw, &left);
                }
                break;
            case T::Int32:
                outputBytes = 4;
                left.assign(channels, {rawBits == 16 ? 16 : 24});
                consumer = std::make_unique<vusdo::Int32Consumer>(raw, &left);
                break;
        }
    }
};

// Arguments: raw bits, output type code, channels, block bytes.
void BM_Convert(benchmark::State& state) {
    const int rawBits = static_cast<int>(state.range(0));
    const auto type = static_cast<vusdo::FetchDataType>(state.range(1));
    const size_t channels = static_cast<size_t>(state.range(2));
    const size_t blockBytes = static_cast<size_t>(state.range(3));
    const size_t rawBytes = rawBits / 8;
    const size_t frames = blockBytes / (rawBytes * channels);
    const size_t usedBytes = frames * channels * rawBytes;

    ConsumerSetup setup(rawBits, type, channels);
    const Memory block = pageAligned(blockBytes, 7);
    const size_t outputBytesPerChannel = frames * setup.outputBytes;
    // Each channel on a line of its own, at its own place in a page.
    const size_t stride = (outputBytesPerChannel + 4095) / 4096 * 4096 + 320;
    const Memory outputs = pageAligned(stride * channels, 0);
    std::vector<void*> pointers;
    for (size_t c = 0; c < channels; ++c) pointers.push_back(outputs.get() + c * stride);

    auto convert = [&] {
        setup.consumer->setDestination(pointers.data(), channels, frames);
        benchmark::DoNotOptimize(setup.consumer->consume(block.get(), usedBytes, 0));
        benchmark::ClobberMemory();
    };
    convert();  // touch every page once

    const long allocationsBefore = vubench::allocationCount();
    for (auto _ : state) convert();
    const long allocations = vubench::allocationCount() - allocationsBefore;

    // References, in the same process and run: the raw bytes, and the output's bytes.
    std::vector<unsigned char> rawCopy(usedBytes, 0);
    std::vector<unsigned char> outputSource(outputBytesPerChannel * channels, 1);
    std::vector<unsigned char> outputCopy(outputSource.size(), 0);
    const auto copyRaw = [&] {
        std::memcpy(rawCopy.data(), block.get(), usedBytes);
        benchmark::ClobberMemory();
    };
    const auto copyOutput = [&] {
        std::memcpy(outputCopy.data(), outputSource.data(), outputSource.size());
        benchmark::ClobberMemory();
    };
    const auto [memcpySeconds, convertSeconds] = secondsPerCallInTurn(copyRaw, convert);
    const auto [outputCopySeconds, convertAgainSeconds] = secondsPerCallInTurn(copyOutput, convert);

    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * frames * channels));
    state.counters["vs_memcpy"] = memcpySeconds / convertSeconds;
    state.counters["vs_output_copy"] = outputCopySeconds / convertAgainSeconds;
    state.counters["allocs/block"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void conversionArguments(benchmark::internal::Benchmark* b) {
    for (int64_t rawBits : {8, 16})
        for (int64_t type : {1, 2, 4, 8})
            for (int64_t channels = 1; channels <= 8; ++channels) {
                const bool wordCopy = rawBits == 16 && type == 2;
                if (channels >= 5 && channels <= 7 && !wordCopy) continue;
                for (int64_t bytes : {4 << 10, 64 << 10, 1 << 20, 16 << 20})
                    b->Args({rawBits, type, channels, bytes});
            }
    b->ArgNames({"raw", "type", "ch", "bytes"});
}

BENCHMARK(BM_Convert)->Apply(conversionArguments);

// Where the raw block and the channels' arrays sit.
enum class Placement : int64_t {
    OnLine,            // every array on a 64-byte line
    Plus2,             // every array 2 bytes past a line
    Plus16,            // every array 16 bytes past a line
    Staggered,         // the block 16 bytes past a line, channel c 18c mod 64 bytes
    Aliased4K,         // every array on a line, all at the same place in a 4 KiB page
    MallocPerChannel,  // each channel's array from malloc, and the block
    MallocOneBlock,    // one malloc block for all channels, one for the block
};

const char* placementName(Placement placement) {
    switch (placement) {
        case Placement::OnLine: return "on a line";
        case Placement::Plus2: return "+2";
        case Placement::Plus16: return "+16";
        case Placement::Staggered: return "staggered";
        case Placement::Aliased4K: return "4 KiB-aliased";
        case Placement::MallocPerChannel: return "malloc per channel";
        case Placement::MallocOneBlock: return "malloc one block";
    }
    return "?";
}

// The raw block and the channels' arrays of one placement, with what holds them.
struct PlacedArrays {
    std::vector<Memory> memory;
    const int16_t* block = nullptr;
    std::vector<int16_t*> channels;

    PlacedArrays(Placement placement, size_t blockBytes, size_t channelCount, size_t frames) {
        const size_t channelBytes = frames * sizeof(int16_t);
        if (placement == Placement::MallocPerChannel || placement == Placement::MallocOneBlock) {
            const auto take = [&](size_t bytes) {
                memory.emplace_back(static_cast<unsigned char*>(std::malloc(bytes)));
                if (!memory.back()) throw std::bad_alloc();
                std::memset(memory.back().get(), 3, bytes);
                return memory.back().get();
            };
            block = reinterpret_cast<const int16_t*>(take(blockBytes));
            if (placement == Placement::MallocPerChannel) {
                for (size_t c = 0; c < channelCount; ++c)
                    channels.push_back(reinterpret_cast<int16_t*>(take(channelBytes)));
            } else {
                auto* all = reinterpret_cast<int16_t*>(take(channelBytes * channelCount));
                for (size_t c = 0; c < channelCount; ++c) channels.push_back(all + c * frames);
            }
            return;
        }
        const bool aliased = placement == Placement::Aliased4K;
        // Unless aliased, the block and each channel at their own place in a page.
        const size_t pageBytes = (channelBytes + 64 + 4095) / 4096 * 4096;
        const size_t stride = aliased ? pageBytes : pageBytes + 320;
        const size_t blockAt = aliased ? 0 : 2048;
        memory.push_back(pageAligned(blockAt + blockBytes + 64, 7));
        memory.push_back(pageAligned(stride * channelCount, 0));
        const auto offset = [&](size_t c) -> size_t {  // c == channelCount: the block
            switch (placement) {
                case Placement::Plus2: return 2;
                case Placement::Plus16: return 16;
                case Placement::Staggered: return c == channelCount ? 16 : 18 * c % 64;
                default: return 0;
            }
        };
        block = reinterpret_cast<const int16_t*>(memory[0].get() + blockAt + offset(channelCount));
        for (size_t c = 0; c < channelCount; ++c) {
            channels.push_back(reinterpret_cast<int16_t*>(memory[1].get() + c * stride + offset(c)));
        }
    }

    // Where each array starts within its line: "block/channel 0,channel 1,...".
    std::string offsets() const {
        std::string text = std::to_string(reinterpret_cast<uintptr_t>(block) % 64) + "/";
        for (size_t c = 0; c < channels.size(); ++c) {
            if (c != 0) text += ',';
            text += std::to_string(reinterpret_cast<uintptr_t>(channels[c]) % 64);
        }
        return text;
    }
};

// A copy of bytes through the widest vector stores the processor has, every
// store on a line of the destination (which must start on one): the speed any
// loop of ordinary stores reaches. memcpy may be faster: the C library moves
// some sizes with string moves, which can write whole lines without reading
// them first, as no ordinary store does.
__attribute__((target("avx512f"))) void lineCopyAvx512(unsigned char* to, const unsigned char* from,
                                                      size_t bytes) noexcept {
    size_t i = 0;
    for (; i + 64 <= bytes; i += 64)
        _mm512_store_si512(to + i, _mm512_loadu_si512(from + i));
    std::memcpy(to + i, from + i, bytes - i);
}

__attribute__((target("avx2"))) void lineCopyAvx2(unsigned char* to, const unsigned char* from,
                                                  size_t bytes) noexcept {
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(to + i),
                           _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    }
    std::memcpy(to + i, from + i, bytes - i);
}

void lineCopySse2(unsigned char* to, const unsigned char* from, size_t bytes) noexcept {
    size_t i = 0;
    for (; i + 16 <= bytes; i += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(to + i),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    }
    std::memcpy(to + i, from + i, bytes - i);
}

using LineCopy = void (*)(unsigned char*, const unsigned char*, size_t) noexcept;

LineCopy lineCopy() noexcept {
    if (__builtin_cpu_supports("avx512f")) return &lineCopyAvx512;
    if (__builtin_cpu_supports("avx2")) return &lineCopyAvx2;
    return &lineCopySse2;
}

// The raw 16-bit to int16 conversion of one kernel set: the set the processor
// is given (through the fetch's consumer), or the baseline or AVX2 kernels.
enum class KernelSet : int64_t { Given, Baseline, Avx2 };

using WordKernel = void (*)(short* const*, uint64_t, const int16_t*, uint64_t, uint64_t,
                            const vudatamanip::StaticCastModifier*) noexcept;

// Arguments: placement, kernel set, channels, block bytes. Reports the
// conversion's speed relative to a memcpy of the same raw bytes from the same
// place (1.0 = as fast) and to a copy of them through vector stores on lines
// (lineCopy) and, in the label, the kernel set, the placement and
// where each array starts within its line (block/channels).
void BM_ConvertPlaced(benchmark::State& state) {
    const auto placement = static_cast<Placement>(state.range(0));
    const auto set = static_cast<KernelSet>(state.range(1));
    const size_t channels = static_cast<size_t>(state.range(2));
    const size_t blockBytes = static_cast<size_t>(state.range(3));
    const size_t frames = blockBytes / (sizeof(int16_t) * channels);
    const size_t usedBytes = frames * channels * sizeof(int16_t);
    if (set == KernelSet::Avx2 && !vusdo::conversion::useAvx2()) {
        state.SkipWithError("the processor has no AVX2");
        return;
    }

    PlacedArrays arrays(placement, blockBytes, channels, frames);
    std::vector<vudatamanip::StaticCastModifier> casts(channels);
    vusdo::Int16FromWideConsumer consumer(sizeof(int16_t), &casts);
    std::vector<void*> destinations(arrays.channels.begin(), arrays.channels.end());
    const WordKernel kernel =
        set == KernelSet::Baseline
            ? &vusdo::conversion::baseline::convertFrames<short, int16_t,
                                                          vudatamanip::StaticCastModifier>
            : &vusdo::conversion::convertFramesAvx2<short, int16_t, vudatamanip::StaticCastModifier>;
    const char* setName = set == KernelSet::Baseline ? "baseline" : "avx2";
    if (set == KernelSet::Given) {
        setName = vusdo::conversion::useAvx512() ? "given (avx512)"
                  : vusdo::conversion::useAvx2() ? "given (avx2)"
                                                 : "given (baseline)";
    }

    auto convert = [&] {
        if (set == KernelSet::Given) {
            consumer.setDestination(destinations.data(), channels, frames);
            benchmark::DoNotOptimize(consumer.consume(arrays.block, usedBytes, 0));
        } else {
            kernel(arrays.channels.data(), 0, arrays.block, frames, channels, casts.data());
        }
        benchmark::ClobberMemory();
    };
    convert();  // touch every page once

    const long allocationsBefore = vubench::allocationCount();
    for (auto _ : state) convert();
    const long allocations = vubench::allocationCount() - allocationsBefore;

    const Memory rawCopy = pageAligned(usedBytes, 0);
    const auto copyRaw = [&] {
        std::memcpy(rawCopy.get(), arrays.block, usedBytes);
        benchmark::ClobberMemory();
    };
    const LineCopy copyLines = lineCopy();
    const auto copyRawInLines = [&] {
        copyLines(rawCopy.get(), reinterpret_cast<const unsigned char*>(arrays.block), usedBytes);
        benchmark::ClobberMemory();
    };
    const auto [memcpySeconds, convertSeconds] = secondsPerCallInTurn(copyRaw, convert);
    const auto [lineCopySeconds, convertAgainSeconds] =
        secondsPerCallInTurn(copyRawInLines, convert);

    state.SetLabel(std::string(setName) + ", " + placementName(placement) + " " + arrays.offsets());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * usedBytes));
    state.counters["vs_memcpy"] = memcpySeconds / convertSeconds;
    state.counters["vs_line_copy"] = lineCopySeconds / convertAgainSeconds;
    state.counters["allocs/block"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void placementArguments(benchmark::internal::Benchmark* b) {
    for (int64_t set : {0, 1, 2})
        for (int64_t bytes : {1 << 20, 16 << 20})
            for (int64_t placement = 0; placement <= static_cast<int64_t>(Placement::MallocOneBlock);
                 ++placement)
                for (int64_t channels = 1; channels <= 8; ++channels)
                    b->Args({placement, set, channels, bytes});
    b->ArgNames({"place", "set", "ch", "bytes"});
}

// The ratios come from the same-run baselines; a few calls suffice for the
// allocation count.
BENCHMARK(BM_ConvertPlaced)->Apply(placementArguments)->Iterations(16);

}  // namespace
