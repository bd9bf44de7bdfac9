// Register-map operations that touch only the shadow: get, set and an
// unchanged setAndWrite, through the dynamic interface (id lookup) and the
// typed operations, against a plain array store of the same run; id lookup
// on the 32-register public map against the one-register DAC map. Each
// reports its allocations and bus operations per call.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "codegen/armgen/umbraRegMaps/AD5541RegMap.h"
#include "codegen/armgen/umbraRegMaps/RsPublicRegs.h"

namespace {

using nVUAPALS100::tStatus;
using umbraRegMaps::tRsPublicRegs;

// An accessor that only counts.
struct CountingAccessor {
    uint64_t operations = 0;
    uint64_t read(uint32_t, tStatus&) { return ++operations, 0; }
    uint64_t read8(uint32_t a, tStatus& s) { return read(a, s); }
    uint64_t read16(uint32_t a, tStatus& s) { return read(a, s); }
    uint64_t read32(uint32_t a, tStatus& s) { return read(a, s); }
    void write(uint32_t, uint64_t, tStatus&) { ++operations; }
    void write8(uint32_t a, uint32_t v, tStatus& s) { write(a, v, s); }
    void write16(uint32_t a, uint32_t v, tStatus& s) { write(a, v, s); }
    void write32(uint32_t a, uint32_t v, tStatus& s) { write(a, v, s); }
};

template <typename Map>
struct Rig {
    Rig() {
        map.writeAll(false, status);  // every register clean
        accessor.operations = 0;
        allocations = vubench::allocationCount();
    }
    void report(benchmark::State& state) {
        const double calls = static_cast<double>(state.iterations());
        state.counters["allocations_per_call"] =
            static_cast<double>(vubench::allocationCount() - allocations) / calls;
        state.counters["bus_operations_per_call"] = static_cast<double>(accessor.operations) / calls;
        if (status.code != 0) state.SkipWithError("map operation failed");
    }
    CountingAccessor accessor;
    Map map{&accessor};
    tStatus status;
    long allocations = 0;
};

// The baseline: a field stored into and loaded from a plain array.
void BM_PlainArrayStore(benchmark::State& state) {
    uint64_t shadow[32] = {};
    uint64_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(shadow);
        shadow[12] = (shadow[12] & ~uint64_t{0x10}) | ((++value & 1) << 4);
        benchmark::DoNotOptimize(shadow[12]);
    }
}
BENCHMARK(BM_PlainArrayStore);

// get through the dynamic interface: the id is looked up on every call.
template <typename Map>
void dynamicGet(benchmark::State& state, uint32_t id) {
    Rig<Map> rig;
    uint64_t value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        rig.map.get(id, value, rig.status);
        benchmark::DoNotOptimize(value);
    }
    rig.report(state);
}

void BM_DynamicGet(benchmark::State& state) {
    dynamicGet<tRsPublicRegs>(state, 0x08008000);
}
BENCHMARK(BM_DynamicGet);

void BM_DynamicSet(benchmark::State& state) {
    Rig<tRsPublicRegs> rig;
    uint64_t value = 0;
    uint32_t id = 0x08008000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        rig.map.set(id, ++value & 1, rig.status);
    }
    rig.report(state);
}
BENCHMARK(BM_DynamicSet);

void BM_DynamicUnchangedSetAndWrite(benchmark::State& state) {
    Rig<tRsPublicRegs> rig;
    uint32_t id = 0x08008000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        rig.map.setAndWrite(id, 0, false, rig.status);
    }
    rig.report(state);
}
BENCHMARK(BM_DynamicUnchangedSetAndWrite);

void BM_TypedGet(benchmark::State& state) {
    Rig<tRsPublicRegs> rig;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rig.map.get(tRsPublicRegs::kR8000_F4));
    }
    rig.report(state);
}
BENCHMARK(BM_TypedGet);

void BM_TypedSet(benchmark::State& state) {
    Rig<tRsPublicRegs> rig;
    uint64_t value = 0;
    for (auto _ : state) rig.map.set(tRsPublicRegs::kR8000_F4, ++value & 1, rig.status);
    rig.report(state);
}
BENCHMARK(BM_TypedSet);

void BM_TypedUnchangedSetAndWrite(benchmark::State& state) {
    Rig<tRsPublicRegs> rig;
    for (auto _ : state) rig.map.setAndWrite(tRsPublicRegs::kR8000_F4, 0, false, rig.status);
    rig.report(state);
}
BENCHMARK(BM_TypedUnchangedSetAndWrite);

// Id lookup: the last id of the public map against the one-register map.
void BM_LookupPublicMap(benchmark::State& state) {
    dynamicGet<tRsPublicRegs>(state, 0xC000A000);
}
BENCHMARK(BM_LookupPublicMap);

void BM_LookupDacMap(benchmark::State& state) {
    dynamicGet<umbraRegMaps::tAD5541RegMap>(state, 0x80000000);
}
BENCHMARK(BM_LookupDacMap);

}  // namespace
