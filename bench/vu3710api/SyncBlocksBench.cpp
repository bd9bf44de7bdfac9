// The synchronisation blocks' measurement paths on the board model, from the
// block reporting done to the call's return: the bus transactions of a
// coarse Lockstep adjustment (one status read) and of a TDC fetch (one busy
// poll and three measurement reads), and the time per call against a
// single-register read of the same bus in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "BusRig.h"
#include "SecondsPerCall.h"
#include "clatterTDC/ClatterTDC.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vuUmbraCalData/UmbraCalData.h"
#include "vufpgamodel/WorldTime.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"
#include "vusyncidl/BasicLockstepGenerator.h"

namespace {

struct SyncRig : vubench::BusRig {
    SyncRig() {
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        group = map->getContext(0, status)
                    ->findSubsystem(2000, 0, status)
                    ->findSubsystem(700, 0, status);
        lockstep = std::make_unique<vusyncidl::BasicLockstepGenerator>(
            *group->findSubsystem(701, 0, status), *bus);
        tdcSpace = group->findSubsystem(703, 0, status);
        tdc = std::make_unique<vuclattertdc::ClatterTDC>(calibration, *tdcSpace, *bus, 250e6);
        // A measurement latched and held: the block is done.
        vufpgamodel::WorldTime::instance().set(123456);
        board.sync().tdc->injectPulse(123456);
        tdc->reset();
        tdc->start();
    }

    // Bus transactions of one call, all and reads.
    template <typename Call>
    void countTransactions(benchmark::State& state, Call&& call) {
        board.bus().setRecording(true);
        board.bus().clearRecords();
        call();
        double reads = 0;
        for (const auto& access : board.bus().accesses()) reads += access.isWrite ? 0 : 1;
        state.counters["transactions"] = static_cast<double>(board.bus().accesses().size());
        state.counters["reads"] = reads;
        board.bus().setRecording(false);
    }
    // Seconds of one read of the TDC's busy register through its accessor.
    double singleReadSeconds() {
        const vuifw::RegisterAccess access(bus.get(), tdcSpace, true);
        return vubench::secondsPerCall([&] { benchmark::DoNotOptimize(access.read(6, status)); });
    }

    const vuUmbraCalData::UmbraCalData calibration{vutest::cal::canonicalFactoryBlob(),
                                                   vutest::cal::canonicalExternalBlob(),
                                                   vutest::cal::canonicalSelfBlob()};
    std::unique_ptr<vuifw::SubsystemMap> map;
    vuifw::Context* group = nullptr;
    vuifw::Context* tdcSpace = nullptr;
    std::unique_ptr<vusyncidl::BasicLockstepGenerator> lockstep;
    std::unique_ptr<vuclattertdc::ClatterTDC> tdc;
};

template <typename Call>
void measure(benchmark::State& state, SyncRig& rig, Call&& call) {
    rig.countTransactions(state, call);
    const uint64_t calls = rig.board.totalCalls();
    for (auto _ : state) call();
    rig.report(state, calls);
    const double perCall = vubench::secondsPerCall(call);
    state.counters["vs_single_read"] = perCall / rig.singleReadSeconds();
}

void BM_TdcFetchWhenDone(benchmark::State& state) {
    SyncRig rig;
    uint32_t coarse = 0;
    uint16_t fine = 0;
    measure(state, rig, [&] {
        rig.tdc->fetch(1000, &coarse, &fine);
        benchmark::DoNotOptimize(coarse);
    });
}
BENCHMARK(BM_TdcFetchWhenDone);

void BM_TdcFetchSecondsWhenDone(benchmark::State& state) {
    SyncRig rig;
    measure(state, rig, [&] { benchmark::DoNotOptimize(rig.tdc->fetchSeconds(1000)); });
}
BENCHMARK(BM_TdcFetchSecondsWhenDone);

// The adjustment's amount and start are written by every call; the block is
// done at the first status read.
void BM_LockstepAdjustCoarseDoneAtOnce(benchmark::State& state) {
    SyncRig rig;
    measure(state, rig, [&] { rig.lockstep->adjustCoarse(1, 1000); });
}
BENCHMARK(BM_LockstepAdjustCoarseDoneAtOnce);

}  // namespace
