// The session's walk over a fetch's contexts (one per record and channel
// group), raw 16-bit records converted to volts, as it is beside the walk of
// commit 7ef4e4f, kept here as the same-run baseline:
// - today: every context settled first, the last record first (the device
//   decides its refusals before any sample is transferred); then the last
//   record first, straight into the caller's arrays where no record's
//   transfer can still fail (an acquisition that is done), else a record
//   whose transfer can still fail and those transferred before it into the
//   session's staging, copied to the caller's arrays once every record
//   succeeded; the read pointers committed then;
// - 7ef4e4f: the records in order, each converted into the caller's arrays
//   and its read pointers moved as it completed.
// Rows: noise, sine and pulse records on one channel, 1 and 8 records of
// 10^3 to 10^6 samples; and 64 records of 4096 samples on channels 0-2 (two
// groups). vs_7ef4e4f is the baseline's time over today's on a done
// acquisition (1.0 = as fast; each timed in turn with the other, so that
// both see the same load), running_vs_7ef4e4f the same while every record's
// transfer can still fail (a running acquisition: everything staged),
// staged_MB the staging such a fetch fills, allocs/fetch today's heap
// allocations per fetch in steady state (done acquisition);
// first_fetch_vs_steady today's first fetch of a new session while running
// (the staging not yet allocated) over its steady one.
#include <benchmark/benchmark.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>
#include <vector>

#include "AllocationCounter.h"
#include "SecondsPerCall.h"
#include "vusdo/fetch/FetchStaging.h"
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

namespace {

enum class Shape : int64_t { Noise, Sine, Pulse };

const char* shapeName(Shape shape) {
    switch (shape) {
        case Shape::Noise:
            return "noise";
        case Shape::Sine:
            return "sine";
        case Shape::Pulse:
            return "pulse";
    }
    return "?";
}

// The interleaved raw codes of one record of the channels: noise, ten
// periods of a sine, or a pulse of a tenth of the record.
std::vector<int16_t> rawRecord(Shape shape, size_t samples, size_t channels) {
    std::vector<int16_t> raw(samples * channels);
    uint32_t state = 12345;
    for (size_t i = 0; i < samples; ++i) {
        int16_t code = 0;
        switch (shape) {
            case Shape::Noise:
                state = state * 1664525u + 1013904223u;
                code = static_cast<int16_t>(state >> 16);
                break;
            case Shape::Sine:
                code = static_cast<int16_t>(
                    30000.0 * std::sin(2.0 * std::numbers::pi * 10.0 * static_cast<double>(i) /
                                       static_cast<double>(samples)));
                break;
            case Shape::Pulse:
                code = i >= samples * 4 / 10 && i < samples / 2 ? 30000 : -30000;
                break;
        }
        for (size_t c = 0; c < channels; ++c) raw[i * channels + c] = code;
    }
    return raw;
}

// One fetch's caller: the parameters, the arrays of every entry, the read
// pointers, and a strategy kept from one fetch to the next (as the session
// keeps its own).
struct FetchRig {
    vusdo::FetchParameters parameters;
    std::vector<std::vector<double>> outputs;
    std::vector<void*> buffers;
    std::vector<vusdo::WaveformInfo> infoStorage;
    std::vector<vusdo::WaveformInfo*> infos;
    std::vector<int16_t> raw;
    vusdo::ReadPointerCache cache;
    vusdo::PowerOfTwoFetchStrategy strategy;

    FetchRig(Shape shape, uint32_t channelMask, uint64_t records, uint64_t samples)
        : cache(static_cast<uint32_t>(std::popcount(channelMask))) {
        const auto channels = static_cast<size_t>(std::popcount(channelMask));
        parameters.samplesPerRecord = samples;
        parameters.numberOfRecords = records;
        parameters.channels = vusdo::ChannelSet(channelMask);
        parameters.dataType = vusdo::FetchDataType::Scaled;
        parameters.relativeTo = vusdo::FetchRelativeTo::ReadPointer;
        parameters.numberOfChannels = static_cast<uint32_t>(channels);
        parameters.decimatedSampleRate = 1e9;
        parameters.binarySampleWidth = 16;
        parameters.recordLength = static_cast<int64_t>(samples);
        parameters.scaling.assign(channels, {0.001, 0.0});
        const size_t waveforms = static_cast<size_t>(records) * channels;
        outputs.assign(waveforms, std::vector<double>(static_cast<size_t>(samples)));
        for (auto& output : outputs) buffers.push_back(output.data());
        infoStorage.resize(waveforms);
        for (auto& info : infoStorage) infos.push_back(&info);
        raw = rawRecord(shape, static_cast<size_t>(samples), channels);
    }

    std::vector<vusdo::FetchContext>& prepare() {
        return strategy.prepare(parameters, cache, parameters.scaling, buffers.data(),
                                infos.data());
    }
    // What the hardware's fetch does with a context: converts the record's
    // raw codes into the context's arrays and completes it; returns the
    // position after the last sample delivered.
    uint64_t fetchRecord(vusdo::FetchContext& context) {
        vusdo::DataConsumerInterface& consumer = context.prepareConsumer();
        const auto start = static_cast<uint64_t>(context.getStartPosition());
        consumer.consume(raw.data(),
                         context.getChannelCount() * context.getSampleCount() * sizeof(int16_t), 0);
        uint64_t channels = 0, produced = 0;
        consumer.getResult(channels, produced);
        context.completeFetch(start, produced);
        context.setWaveformTiming(0.0, 0.0);
        return produced == 0 ? 0 : start + produced;
    }
};

// The walk of 7ef4e4f: the records in order into the caller's arrays, each
// context's read pointers set as it completed (7ef4e4f's completeFetch wrote
// the counts and set them; today's writes the counts and keeps the position,
// two stores more, and the pointers are set here as 7ef4e4f set them).
void fetchAsBefore(FetchRig& rig) {
    std::vector<vusdo::FetchContext>& contexts = rig.prepare();
    for (vusdo::FetchContext& context : contexts) {
        const uint64_t end = rig.fetchRecord(context);
        if (end == 0) continue;
        for (uint64_t mask = context.getChannelMask(); mask != 0; mask &= mask - 1) {
            rig.cache.setPosition(static_cast<uint32_t>(std::countr_zero(mask)),
                                  context.getRecordNumber(), end);
        }
    }
    rig.strategy.endFetch();
}

// Today's walk, as the session's fetch makes it; fallible: every record's
// transfer can still fail. Settling a context reads where it starts, as the
// device's settling does.
void fetchToday(FetchRig& rig, vusdo::FetchStaging& staging, bool fallible) {
    std::vector<vusdo::FetchContext>& contexts = rig.prepare();
    size_t lowestFallible = contexts.size();
    for (size_t k = contexts.size(); k-- > 0;) {
        benchmark::DoNotOptimize(contexts[k].getStartPosition());
        if (fallible) lowestFallible = k;
    }
    if (lowestFallible < contexts.size()) {
        staging.stage(std::span<vusdo::FetchContext>(contexts).subspan(lowestFallible));
    }
    for (auto context = contexts.rbegin(); context != contexts.rend(); ++context) {
        rig.fetchRecord(*context);
    }
    for (vusdo::FetchContext& context : contexts) {
        context.deliverStagedSamples();
        context.commitReadPointers();
    }
    staging.finish();
    rig.strategy.endFetch();
}

void walk(benchmark::State& state, Shape shape, uint32_t channelMask, uint64_t records,
          uint64_t samples) {
    FetchRig before(shape, channelMask, records, samples);
    FetchRig today(shape, channelMask, records, samples);
    FetchRig running(shape, channelMask, records, samples);
    // The first fetch of a new session, then the steady ones.
    vusdo::FetchStaging staging;
    using Clock = std::chrono::steady_clock;
    const auto firstStart = Clock::now();
    fetchToday(running, staging, true);
    const double first = std::chrono::duration<double>(Clock::now() - firstStart).count();
    fetchAsBefore(before);
    fetchToday(today, staging, false);

    const long allocationsBefore = vubench::allocationCount();
    for (auto _ : state) {
        fetchToday(today, staging, false);
        benchmark::ClobberMemory();
    }
    const long allocations = vubench::allocationCount() - allocationsBefore;
    // The baseline and today's walk of rig, timed in turn.
    const auto beside = [&](FetchRig& rig, bool fallible) {
        return vubench::secondsPerCallInTurn(
            [&] {
                fetchAsBefore(before);
                benchmark::ClobberMemory();
            },
            [&] {
                fetchToday(rig, staging, fallible);
                benchmark::ClobberMemory();
            });
    };
    const auto [perBefore, perToday] = beside(today, false);
    const auto [perBeforeAgain, perRunning] = beside(running, true);
    const double channels = std::popcount(channelMask);
    state.SetLabel(shapeName(shape));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * records * samples) *
                            static_cast<int64_t>(channels));
    state.counters["vs_7ef4e4f"] = perBefore / perToday;
    state.counters["running_vs_7ef4e4f"] = perBeforeAgain / perRunning;
    state.counters["staged_MB"] =
        static_cast<double>(records) * channels * static_cast<double>(samples) * sizeof(double) /
        1e6;
    state.counters["allocs/fetch"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["first_fetch_vs_steady"] = first / perRunning;
}

// Arguments: shape, records, samples per record; one channel.
void BM_FetchWalk(benchmark::State& state) {
    walk(state, static_cast<Shape>(state.range(0)), 0b1, static_cast<uint64_t>(state.range(1)),
         static_cast<uint64_t>(state.range(2)));
}

void walkArguments(benchmark::internal::Benchmark* b) {
    for (int64_t shape : {0, 1, 2})
        for (int64_t records : {1, 8})
            for (int64_t samples : {1000, 10000, 100000, 1000000}) b->Args({shape, records, samples});
    b->ArgNames({"shape", "records", "samples"});
}

BENCHMARK(BM_FetchWalk)->Apply(walkArguments)->Unit(benchmark::kMicrosecond);

// 64 records of 4096 samples on channels 0-2 (two groups: 128 contexts).
void BM_FetchWalkPerRecord(benchmark::State& state) { walk(state, Shape::Noise, 0b111, 64, 4096); }

BENCHMARK(BM_FetchWalkPerRecord)->Unit(benchmark::kMicrosecond);

}  // namespace
