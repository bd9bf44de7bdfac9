// The clock chip's register map: get, set and describe through the dynamic
// interface against a direct named access of the same field in the same run,
// and writeAll on the board model (123 transactions for a fresh map, none for
// a clean one) against 123 single-word writes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"
#include "BusRig.h"
#include "codegen/armgen/umbraRegMaps/Lmk04828RegMap.h"
#include "vuifw/Context.h"
#include "vuumbraconfig/ByteOffsetRegisterAccessor.h"

namespace {

using nVUAPALS100::tStatus;
using umbraRegMaps::tLmk04828RegMap;

constexpr uint32_t kDivider = 0x00000440;  // DCLKout4_DIV

// The clock chip's address space (503) at its base in the board model.
struct ClockRig : vubench::BusRig {
    ClockRig() {
        vuifw::Context::Identity identity;
        identity.target = static_cast<uint8_t>(vufpgamodel::DiscoveryTable::kBoardTarget);
        identity.base = board.bus().discovery().table().find(503, 0)->base;
        space.assign(identity, nullptr, 0);
        allocations = vubench::allocationCount();
    }
    void reportAllocations(benchmark::State& state) {
        state.counters["allocations_per_call"] =
            static_cast<double>(vubench::allocationCount() - allocations) /
            static_cast<double>(state.iterations());
    }
    vuifw::Context space;
    vuumbraconfig::ByteOffsetRegisterAccessor accessor{*bus, space};
    tLmk04828RegMap map{&accessor, 0, 0, 0xFFFFFFFF};
    long allocations = 0;
};

void BM_ClockDirectFieldAccess(benchmark::State& state) {
    ClockRig rig;
    uint64_t value = 0;
    for (auto _ : state) {
        rig.map.set(tLmk04828RegMap::kDCLKout4_DIV, ++value & 0x1F, rig.status);
        benchmark::DoNotOptimize(rig.map.get(tLmk04828RegMap::kDCLKout4_DIV));
    }
    rig.reportAllocations(state);
}
BENCHMARK(BM_ClockDirectFieldAccess);

// call(rig, id, value) on the divider's id, with a new value each time.
template <typename Call>
void clockFieldLoop(benchmark::State& state, Call call) {
    ClockRig rig;
    uint64_t value = 0;
    uint32_t id = kDivider;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        call(rig, id, ++value);
        benchmark::DoNotOptimize(value);
    }
    rig.reportAllocations(state);
}

void BM_ClockGetField(benchmark::State& state) {
    clockFieldLoop(state, [](ClockRig& rig, uint32_t id, uint64_t& value) {
        rig.map.get(id, value, rig.status);
    });
}
BENCHMARK(BM_ClockGetField);

void BM_ClockSetField(benchmark::State& state) {
    clockFieldLoop(state, [](ClockRig& rig, uint32_t id, uint64_t& value) {
        rig.map.set(id, value & 0x1F, rig.status);
    });
}
BENCHMARK(BM_ClockSetField);

void BM_ClockDescribeRegister(benchmark::State& state) {
    ClockRig rig;
    int32_t kinds[8];
    uint64_t masks[8];
    uint32_t id = 0x80000418;
    for (auto _ : state) {
        uint32_t count = 8;
        benchmark::DoNotOptimize(id);
        rig.map.describe(id, count, kinds, masks, rig.status);
        benchmark::DoNotOptimize(masks);
    }
    rig.reportAllocations(state);
}
BENCHMARK(BM_ClockDescribeRegister);

// writeAll of a fresh (arg 1) or clean (arg 0) map on the board model.
void BM_ClockWriteAll(benchmark::State& state) {
    ClockRig rig;
    const bool fresh = state.range(0) != 0;
    rig.map.writeAll(false, rig.status);
    if (fresh) rig.map.markAllDirty();
    // Registers one writeAll sends: the dirty writable ones.
    double transactions = 0;
    for (size_t i = 0; i < rig.map.registerCount(); ++i) {
        const bool writable = (rig.map.descriptor().registers[i].access & arm::kWritable) != 0;
        if (writable && rig.map.record(i).dirty) ++transactions;
    }
    state.counters["transactions_per_call"] = transactions;
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) {
        if (fresh) rig.map.markAllDirty();
        rig.map.writeAll(false, rig.status);
    }
    rig.report(state, before);
}
BENCHMARK(BM_ClockWriteAll)->Arg(1)->Arg(0);

// The baseline: 123 single-word acknowledged writes.
void BM_Clock123SingleWrites(benchmark::State& state) {
    ClockRig rig;
    const uint64_t before = rig.board.totalCalls();
    for (auto _ : state) {
        for (uint32_t word = 0; word < 123; ++word) rig.accessor.write(0x400 + 4 * word, 0, rig.status);
    }
    rig.report(state, before);
}
BENCHMARK(BM_Clock123SingleWrites);

}  // namespace
