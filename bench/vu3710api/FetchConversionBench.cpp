// Sample conversion of the fetch data path: raw 8- and 16-bit interleaved
// blocks into int8, int16, int32 or scaled doubles for 1, 2, 3, 4 and 8
// channels (raw 16-bit to int16 also for 5, 6 and 7), blocks of 4 KiB to
// 16 MiB. Each case also times, in the same run and in turn with the
// conversion (so that both see the same machine load), a memcpy of the same
// raw bytes and a copy of the output's bytes, every buffer touched before, and
// reports the conversion's speed relative to both (1.0 = as fast), and the
// heap allocations per block (must be 0). A second benchmark walks a whole
// fetch's contexts and counts allocations per record.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "vusdo/fetch/DataConsumer.h"
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

namespace {

using vubench::secondsPerCallInTurn;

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
    std::vector<unsigned char> block(blockBytes);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 131 + 7);
    const size_t outputBytesPerChannel = frames * setup.outputBytes;
    std::vector<std::vector<unsigned char>> outputs(channels,
                                                    std::vector<unsigned char>(outputBytesPerChannel));
    std::vector<void*> pointers;
    for (auto& output : outputs) pointers.push_back(output.data());

    auto convert = [&] {
        setup.consumer->setDestination(pointers.data(), channels, frames);
        benchmark::DoNotOptimize(setup.consumer->consume(block.data(), usedBytes, 0));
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
        std::memcpy(rawCopy.data(), block.data(), usedBytes);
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

// One fetch of 64 records of 4096 samples on channels 0-2 (two groups):
// everything but the strategy's prepare is per record; allocations per record.
void BM_FetchLoopPerRecord(benchmark::State& state) {
    vusdo::FetchParameters parameters;
    parameters.samplesPerRecord = 4096;
    parameters.numberOfRecords = 64;
    parameters.channels = vusdo::ChannelSet(0b111);
    parameters.dataType = vusdo::FetchDataType::Scaled;
    parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
    parameters.numberOfChannels = 3;
    parameters.decimatedSampleRate = 1e9;
    parameters.binarySampleWidth = 16;
    parameters.scaling.assign(3, {0.001, 0.0});
    const size_t waveforms = 64 * 3;
    std::vector<std::vector<double>> outputs(waveforms, std::vector<double>(4096));
    std::vector<void*> buffers;
    for (auto& output : outputs) buffers.push_back(output.data());
    std::vector<vusdo::WaveformInfo> infoStorage(waveforms);
    std::vector<vusdo::WaveformInfo*> infos;
    for (auto& info : infoStorage) infos.push_back(&info);
    std::vector<int16_t> raw(4096 * 2, 100);
    vusdo::ReadPointerCache cache(3);

    long perRecordAllocations = 0;
    for (auto _ : state) {
        vusdo::PowerOfTwoFetchStrategy strategy;
        auto& contexts =
            strategy.prepare(parameters, cache, parameters.scaling, buffers.data(), infos.data());
        const long before = vubench::allocationCount();
        for (auto& context : contexts) {
            auto& consumer = context.prepareConsumer();
            const int64_t start = context.getStartPosition();
            consumer.consume(raw.data(), context.getChannelCount() * 4096 * 2, 0);
            uint64_t channels = 0, produced = 0;
            consumer.getResult(channels, produced);
            context.completeFetch(static_cast<uint64_t>(start), produced);
            context.setWaveformTiming(0.0, 0.0);
        }
        perRecordAllocations += vubench::allocationCount() - before;
        strategy.endFetch();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 64));
    state.counters["allocs/record"] =
        static_cast<double>(perRecordAllocations) / static_cast<double>(state.iterations() * 64);
}

BENCHMARK(BM_FetchLoopPerRecord);

}  // namespace
