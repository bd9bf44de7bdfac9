// Serving cached waveforms: retrieve of 300000 samples for each stored x
// requested sample type, in samples per second, beside a memcpy of the same
// output bytes in the same run (the copy pairs should come close to it).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "vuDavuvCommon/CachedChannelData.h"

namespace {

using vuscopecommon::tCachedChannelData;
using vuscopecommon::WaveformInfoRecord;

constexpr size_t kSamples = 300000;
constexpr int32_t kTypes[] = {1, 2, 4, 8};

// A cache holding one waveform of kSamples samples of storedType for channel 0.
void fill(tCachedChannelData& cache, int32_t storedType) {
    std::vector<double> volts(kSamples);
    std::vector<int32_t> counts(kSamples);
    for (size_t i = 0; i < kSamples; ++i) {
        volts[i] = std::sin(static_cast<double>(i) * 0.001) * 0.75;
        counts[i] = static_cast<int32_t>(i * 2654435761u);
    }
    std::vector<unsigned char> samples(kSamples * vuscopecommon::sampleElementSize(storedType));
    for (size_t i = 0; i < kSamples; ++i) {
        switch (storedType) {
            case 1: samples[i] = static_cast<unsigned char>(counts[i] >> 24); break;
            case 2: reinterpret_cast<int16_t*>(samples.data())[i] = static_cast<int16_t>(counts[i] >> 16); break;
            case 4: reinterpret_cast<int32_t*>(samples.data())[i] = counts[i]; break;
            default: reinterpret_cast<double*>(samples.data())[i] = volts[i]; break;
        }
    }
    const uint32_t channels[] = {0};
    void* pointers[] = {samples.data()};
    WaveformInfoRecord record{};
    record.sampleCount = static_cast<int32_t>(kSamples);
    record.gain = storedType == 8 ? 1.0 : 1e-4;
    cache.setEnabled(true);
    cache.store(channels, kSamples, 1, storedType, pointers, &record);
}

void retrieve(benchmark::State& state) {
    const int32_t stored = kTypes[state.range(0)];
    const int32_t requested = kTypes[state.range(1)];
    tCachedChannelData cache;
    fill(cache, stored);
    std::vector<unsigned char> out(kSamples * vuscopecommon::sampleElementSize(requested));
    const uint32_t channels[] = {0};
    WaveformInfoRecord record{};
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.retrieve(channels, kSamples, requested, out.data(), &record));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
    state.SetLabel(std::to_string(stored) + "->" + std::to_string(requested));
}
BENCHMARK(retrieve)->ArgsProduct({{0, 1, 2, 3}, {0, 1, 2, 3}});

// Baseline: copying the output bytes of one requested type.
void memcpyBaseline(benchmark::State& state) {
    const size_t bytes = kSamples * vuscopecommon::sampleElementSize(kTypes[state.range(0)]);
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kSamples));
}
BENCHMARK(memcpyBaseline)->DenseRange(0, 3);

}  // namespace
