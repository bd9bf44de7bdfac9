// The sample path's register costs. get and set on the 110-register ADC map
// against the one-register DAC map of the same run (an id lookup that does not
// grow with the map), and the bus operations on the board model of the ADC
// start-up, of core offsets with and without a change, and of an
// equalization load: a rise of adc_accesses_per_call or library_calls means a
// shadow or cache was bypassed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BusRig.h"
#include "codegen/armgen/umbraRegMaps/AD5541RegMap.h"
#include "codegen/armgen/umbraRegMaps/ADS54J40.h"
#include "hsaiKestrel/AdcCoreOffsets.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuifw/Context.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/ADCPrimitive.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/EqualizationFilterPrimitive.h"

namespace {

using nVUAPALS100::tStatus;

// An accessor that touches nothing: get and set never call it.
struct NoAccessor {
    uint64_t read(uint32_t, tStatus&) { return 0; }
    void write(uint32_t, uint64_t, tStatus&) {}
};

// call(map, id, status) on every iteration.
template <typename Map, typename Call>
void byId(benchmark::State& state, uint32_t id, Call call) {
    NoAccessor accessor;
    Map map(&accessor);
    tStatus status;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        call(map, id, status);
    }
    if (status.code != 0) state.SkipWithError("map operation failed");
}

template <typename Map>
void getById(benchmark::State& state, uint32_t id) {
    byId<Map>(state, id, [](Map& map, uint32_t id, tStatus& status) {
        uint64_t value = 0;
        map.get(id, value, status);
        benchmark::DoNotOptimize(value);
    });
}

template <typename Map>
void setById(benchmark::State& state, uint32_t id) {
    uint64_t value = 0;
    byId<Map>(state, id, [&value](Map& map, uint32_t id, tStatus& status) {
        map.set(id, ++value & 1, status);
    });
}

// The baseline: the one-register map.
void BM_OneRegisterMapGet(benchmark::State& state) {
    getById<umbraRegMaps::tAD5541RegMap>(state, 0x80000000u);
}
BENCHMARK(BM_OneRegisterMapGet);
void BM_OneRegisterMapSet(benchmark::State& state) {
    setById<umbraRegMaps::tAD5541RegMap>(state, 0x00000000u);
}
BENCHMARK(BM_OneRegisterMapSet);

// The last register of the ADC map and a field of it.
void BM_AdcMapGet(benchmark::State& state) {
    getById<umbraRegMaps::tADS54J40>(state, 0x800080F7u);
}
BENCHMARK(BM_AdcMapGet);
void BM_AdcMapSet(benchmark::State& state) {
    setById<umbraRegMaps::tADS54J40>(state, 0x000080ADu);
}
BENCHMARK(BM_AdcMapSet);

// The board model's ADC and equalization filter behind the configuration
// primitives, on a fake clock (the start-up's 2 ms and the load's 1 ms pass
// at once).
struct PathRig : vubench::BusRig {
    PathRig() {
        board.samplePath().adc->setLogging(false);
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        vuifw::Context* boardSpace = map->getContext(0, status)->findSubsystem(2000, 0, status);
        vuifw::Context* configuration = boardSpace->findSubsystem(500, 0, status);
        vuifw::Context* boardFpga = boardSpace->findSubsystem(511, 0, status);
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(*bus, *configuration);
        adc = std::make_unique<vuumbraconfig::ADCPrimitive>(bus.get(), configuration, cpld.get());
        equalization =
            std::make_unique<vuumbraconfig::EqualizationFilterPrimitive>(*bus, *boardFpga);
    }
    void start() {
        calls = board.totalCalls();
        accesses = board.samplePath().adc->accessCount();
    }
    void report(benchmark::State& state) {
        state.counters["adc_accesses_per_call"] =
            static_cast<double>(board.samplePath().adc->accessCount() - accesses) /
            static_cast<double>(state.iterations());
        BusRig::report(state, calls);
    }

    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    std::unique_ptr<vuifw::SubsystemMap> map;
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuumbraconfig::ADCPrimitive> adc;
    std::unique_ptr<vuumbraconfig::EqualizationFilterPrimitive> equalization;
    uint64_t calls = 0;
    uint64_t accesses = 0;
};

void BM_AdcInitialize(benchmark::State& state) {
    PathRig rig;
    rig.start();
    for (auto _ : state) rig.adc->initialize();
    rig.report(state);
}
BENCHMARK(BM_AdcInitialize);

hsaiKestrel::AdcCoreOffsets coreOffsets(int16_t first) {
    hsaiKestrel::AdcCoreOffsets offsets;
    offsets.coreOffset0 = first;
    offsets.coreOffset1 = -2;
    offsets.coreOffset2 = 3;
    offsets.coreOffset3 = -4;
    return offsets;
}

// Unchanged offsets: only the serial-link select.
void BM_CoreOffsetsUnchanged(benchmark::State& state) {
    PathRig rig;
    rig.adc->writeCoreOffsets(coreOffsets(1), 0);
    rig.start();
    for (auto _ : state) rig.adc->writeCoreOffsets(coreOffsets(1), 0);
    rig.report(state);
}
BENCHMARK(BM_CoreOffsetsUnchanged);

// One core's offset alternates: its two bytes each call.
void BM_CoreOffsetsChanged(benchmark::State& state) {
    PathRig rig;
    int16_t first = 0;
    rig.adc->writeCoreOffsets(coreOffsets(first), 0);
    rig.start();
    for (auto _ : state) rig.adc->writeCoreOffsets(coreOffsets(first ^= 0x0101), 0);
    rig.report(state);
}
BENCHMARK(BM_CoreOffsetsChanged);

void BM_EqualizationLoad(benchmark::State& state) {
    PathRig rig;
    vuumbraconfig::EqualizationFilterPrimitive::Coefficients words{};
    for (uint32_t i = 0; i < words.size(); ++i) words[i] = i * 0x1111;
    rig.start();
    for (auto _ : state) rig.equalization->loadCoefficients(words, 1);
    rig.report(state);
}
BENCHMARK(BM_EqualizationLoad);

}  // namespace
