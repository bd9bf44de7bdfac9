// The clocking primitive on the board model: a clock commit against as many
// single-word writes in the same run; the clock-chip transfers of repeated
// sync steps (none once the chip holds the state); the CPU time of a JESD
// sync whose locks rise after k reads; dynamic-delay pulses per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BusRig.h"
#include "SecondsPerCall.h"
#include "hsaiKestrel/ClockSettings.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/ADCPrimitive.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/ClockingPrimitive.h"

namespace {

struct ClockingRig : vubench::BusRig {
    ClockingRig() {
        clock.yieldStep = 1000000;
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        group = map->getContext(0, status)->findSubsystem(2000, 0, status)->findSubsystem(500, 0, status);
        vuifw::Context* cpldSpace = group->findSubsystem(502, 0, status);
        uint8_t target = 0;
        cpldSpace->getTargetAndBase(&target, &publicBase, status);
        access = std::make_unique<vuifw::RegisterAccess>(bus.get(), cpldSpace, true);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(*bus, *group);
        primitive = std::make_unique<vuumbraconfig::ClockingPrimitive>(*bus, *group, cpld.get(),
                                                                       publicRegs.get());
        chipBase = board.bus().discovery().table().find(503, 0)->base;
    }
    // Writes of the bus while call runs: (all, clock chip).
    template <typename Call>
    std::pair<uint64_t, uint64_t> countWrites(Call&& call) {
        board.bus().clearRecords();
        board.bus().setRecording(true);
        call();
        board.bus().setRecording(false);
        uint64_t all = 0, chip = 0;
        for (const auto& a : board.bus().accesses()) {
            if (!a.isWrite) continue;
            ++all;
            chip += a.address >= chipBase && a.address < chipBase + 0x200 ? 1 : 0;
        }
        board.bus().clearRecords();
        return {all, chip};
    }

    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    std::unique_ptr<vuifw::SubsystemMap> map;
    vuifw::Context* group = nullptr;
    uint64_t publicBase = 0;
    uint64_t chipBase = 0;
    std::unique_ptr<vuifw::RegisterAccess> access;
    std::unique_ptr<umbraRegMaps::tRsPublicRegs> publicRegs;
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuumbraconfig::ClockingPrimitive> primitive;
};

hsaiKestrel::ClockSettings onboard() {
    hsaiKestrel::ClockSettings s;
    s.dataClockDivider = 8;
    return s;
}

void BM_ApplyClockSettings(benchmark::State& state) {
    ClockingRig rig;
    const hsaiKestrel::ClockSettings s = onboard();
    const uint64_t writes = rig.countWrites([&] { rig.primitive->applyClockSettings(s); }).first;
    nVUAPALS100::tStatus status;
    const double baseline = vubench::secondsPerCall([&] {
        for (uint64_t i = 0; i < writes; ++i) {
            rig.access->write32(0x8100 + 4 * static_cast<uint32_t>(i % 8), static_cast<uint32_t>(i),
                                status);
        }
    });
    for (auto _ : state) rig.primitive->applyClockSettings(s);
    const double perCall = vubench::secondsPerCall([&] { rig.primitive->applyClockSettings(s); });
    state.counters["writes_per_commit"] = static_cast<double>(writes);
    state.counters["ratio_to_single_writes"] = perCall / baseline;
}
BENCHMARK(BM_ApplyClockSettings)->Unit(benchmark::kMillisecond);

// Clock-chip writes of a step repeated once the chip holds its state:
// 0 finishClockSettings, 1 prepareSync, 2 synchronizeOutputs.
void BM_RepeatedSyncStep(benchmark::State& state) {
    ClockingRig rig;
    rig.primitive->applyClockSettings(onboard());
    vuumbraconfig::ClockingPrimitive& p = *rig.primitive;
    const int64_t step = state.range(0);
    const auto repeat = [&] {
        if (step == 0) p.finishClockSettings();
        if (step == 1) p.prepareSync();
        if (step == 2) p.synchronizeOutputs();
    };
    repeat();
    const auto [all, chip] = rig.countWrites(repeat);
    for (auto _ : state) repeat();
    state.counters["chip_writes_per_repeat"] = static_cast<double>(chip);
    state.counters["writes_per_repeat"] = static_cast<double>(all);  // the CPLD selection
}
BENCHMARK(BM_RepeatedSyncStep)->Arg(0)->Arg(1)->Arg(2);

// A JESD sync on the board's reacting status, the PLL locks rising after k
// reads.
void BM_WaitForJesdSync(benchmark::State& state) {
    ClockingRig rig;
    rig.board.publicStatus().setLockReads(static_cast<uint64_t>(state.range(0)));
    rig.board.publicStatus().setLockTime(vufpgamodel::PublicStatusModel::kNeverNanoseconds);
    rig.primitive->applyClockSettings(onboard());
    rig.primitive->finishClockSettings();
    vuumbraconfig::ADCPrimitive adc(rig.bus.get(), rig.group, rig.cpld.get());
    adc.initialize();
    for (auto _ : state) rig.primitive->waitForJesdSync();
}
BENCHMARK(BM_WaitForJesdSync)->Arg(1)->Arg(16)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_IssueLmkPulses(benchmark::State& state) {
    ClockingRig rig;
    for (auto _ : state) rig.primitive->issueLmkPulses(65534);
    state.SetItemsProcessed(state.iterations() * 65534);  // one chip write each
}
BENCHMARK(BM_IssueLmkPulses)->Unit(benchmark::kMillisecond);

}  // namespace
