// The warm-up wait of the device-status read on a board whose warm-up bit
// never sets: a busy poll that yields between reads for 3000 ms. Its CPU time
// is set against a 3000 ms sleep of the same run (cpu_seconds of each, and
// the ratio of the poll's CPU time to its wall time).
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <thread>

#include "BusRig.h"
#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/CPLDPrimitive.h"
#include "vuumbraconfig/StatusPrimitive.h"

namespace {

double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The status primitive over the configuration group (500) of the board
// model, powered up, with the warm-up bit held clear.
struct StatusRig : vubench::BusRig {
    StatusRig() {
        vuifw::Context* root = subsystems.getContext(0, status);
        vuifw::Context* boardSpace =
            root != nullptr ? root->findSubsystem(2000, 0, status) : nullptr;
        vuifw::Context* group =
            boardSpace != nullptr ? boardSpace->findSubsystem(500, 0, status) : nullptr;
        vuifw::Context* space =
            group != nullptr ? group->findSubsystem(502, 0, status) : nullptr;
        if (space == nullptr) return;
        cpld = std::make_unique<vuumbraconfig::CPLDPrimitive>(*bus, *group);
        access = std::make_unique<vuifw::RegisterAccess>(bus.get(), space, true);
        publicRegs = std::make_unique<umbraRegMaps::tRsPublicRegs>(access.get());
        primitive = std::make_unique<vuumbraconfig::StatusPrimitive>(cpld.get(), publicRegs.get());
        access->write(0xA004, 1, status);
        primitive->strobeControlBit0();
        board.publicStatus().hold(0x840C, 1, 0);
    }

    vuifw::SubsystemMap subsystems{*bus, status};
    std::unique_ptr<vuumbraconfig::CPLDPrimitive> cpld;
    std::unique_ptr<vuifw::RegisterAccess> access;
    std::unique_ptr<umbraRegMaps::tRsPublicRegs> publicRegs;
    std::unique_ptr<vuumbraconfig::StatusPrimitive> primitive;
};

void report(benchmark::State& state, double cpu, double wall) {
    const auto calls = static_cast<double>(state.iterations());
    state.counters["cpu_seconds"] = cpu / calls;
    state.counters["cpu_per_wall"] = wall > 0 ? cpu / wall : 0.0;
}

void BM_DeviceStatusWarmUpNeverSets(benchmark::State& state) {
    StatusRig rig;
    if (!rig.primitive) {
        state.SkipWithError("no configuration address space");
        return;
    }
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const double wallStart = wallSeconds();
        benchmark::DoNotOptimize(rig.primitive->readDeviceStatus({1, 2}, 3));
        cpu += threadCpuSeconds() - cpuStart;
        wall += wallSeconds() - wallStart;
    }
    report(state, cpu, wall);
}
BENCHMARK(BM_DeviceStatusWarmUpNeverSets)->Iterations(1)->Unit(benchmark::kMillisecond);

// Baseline: the same 3000 ms spent asleep.
void BM_Sleep3000Milliseconds(benchmark::State& state) {
    double cpu = 0.0;
    double wall = 0.0;
    for (auto _ : state) {
        const double cpuStart = threadCpuSeconds();
        const double wallStart = wallSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        cpu += threadCpuSeconds() - cpuStart;
        wall += wallSeconds() - wallStart;
    }
    report(state, cpu, wall);
}
BENCHMARK(BM_Sleep3000Milliseconds)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
