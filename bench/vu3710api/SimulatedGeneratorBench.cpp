// The simulated device's waveform generator: one fetch of 1e6 samples on two
// channels in each output data type; samples per second (both channels).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "vu3710API/hardware/UmbraSimulated.h"
#include "vusdo/fetch/PowerOfTwoFetchStrategy.h"

namespace {

void BM_SimulatedFetch(benchmark::State& state) {
    const auto type = static_cast<vusdo::FetchDataType>(state.range(0));
    constexpr uint64_t kSamples = 1000000;
    vu3710API::UmbraSimulated device(0);
    device.configureAcquisition(1, kSamples, 0, true, 0b11, 0);
    device.setSimulationParameters(14, 0, 0.01);
    device.configureChannel(0, 0, 0, 50.0, 2.0, 0.0);
    device.configureChannel(1, 0, 0, 50.0, 2.0, 0.0);

    vusdo::FetchParameters p;
    p.samplesPerRecord = kSamples;
    p.numberOfRecords = 1;
    p.channels = vusdo::ChannelSet(0b11);
    p.dataType = type;
    p.relativeTo = vusdo::FetchRelativeTo::Start;
    p.numberOfChannels = 2;
    p.decimatedSampleRate = 1e9;
    p.binarySampleWidth = 16;
    p.scaling = {{1.0, 0.0}, {1.0, 0.0}};
    // Each channel gets kSamples doubles, and the second buffer starts right after the first, so
    // the two do not overlap for sample types of up to eight bytes.
    std::vector<double> storage(2 * kSamples);  // room for the widest type
    std::vector<void*> buffers{storage.data(), storage.data() + kSamples};
    std::vector<vusdo::WaveformInfo> infos(2);
    // These point into infos, which must not be resized while they are in use.
    std::vector<vusdo::WaveformInfo*> infoPointers{&infos[0], &infos[1]};
    vusdo::ReadPointerCache cache(2);

    for (auto _ : state) {
        // The strategy is new in every iteration while the cache carries over, so preparing the
        // fetch is part of the measured time.
        vusdo::PowerOfTwoFetchStrategy strategy;
        auto& contexts = strategy.prepare(p, cache, p.scaling, buffers.data(), infoPointers.data());
        for (auto& context : contexts) device.fetch(context, -1);
        // Forces the samples written to the buffers to count as used, so the stores cannot be
        // dropped.
        benchmark::ClobberMemory();
    }
    // Both channels count: 10 iterations give 20 million items.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 2 * kSamples));
}

BENCHMARK(BM_SimulatedFetch)->ArgName("type")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(
    benchmark::kMillisecond);

}  // namespace
