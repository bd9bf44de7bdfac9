// The high-level commit on the board model: bus transactions of a channel
// apply (unchanged and changed), a clock commit and an equalization load, and
// the time per transaction against a same-run single-register write. A later
// rise in transactions means a shadow was bypassed.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "BusRig.h"
#include "SecondsPerCall.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "hsaiKestrel/ClockSettings.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuUmbraHLConfig/UmbraHLCommitHardware.h"
#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"

namespace {

// The map, commit and access are built in the constructor body, each from the one before or from
// the bus and status of the base class. Members are destroyed in reverse order of declaration, so
// the access and the commit go before the map that supplied their contexts, and the bus in the
// base class goes last.
struct CommitRig : vubench::BusRig {
    CommitRig() {
        clock.yieldStep = 1000000;
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        vuifw::Context* boardContext = map->getContext(0, status)->findSubsystem(2000, 0, status);
        commit = std::make_unique<vuUmbraHLConfig::UmbraHLCommitHardware>(*bus, *boardContext,
                                                                          "bench", 100);
        // Context 511 serves only the access behind the baseline writes in measure; the commit
        // gets the board context itself.
        vuifw::Context* settling = boardContext->findSubsystem(511, 0, status);
        access = std::make_unique<vuifw::RegisterAccess>(bus.get(), settling, true);
    }
    // Bus transactions (reads and writes) while call runs.
    template <typename Call>
    uint64_t transactions(Call&& call) {
        // Dropping older records first keeps accesses made while the rig was set up out of the
        // count.
        board.bus().clearRecords();
        board.bus().setRecording(true);
        call();
        // Recording ends here so that the timed loops in measure run without it.
        board.bus().setRecording(false);
        const uint64_t n = board.bus().accesses().size();
        board.bus().clearRecords();
        return n;
    }
    // The measured call against as many single-register writes.
    template <typename Call>
    void measure(benchmark::State& state, Call&& call) {
        // This is a real call made ahead of the timed loop, so the loop starts from whatever state
        // it leaves.
        const uint64_t n = transactions(call);
        const double baseline = vubench::secondsPerCall([&] {
            // One baseline call does all n writes, and the value i differs from one write to the
            // next.
            for (uint64_t i = 0; i < n; ++i) access->write(5, i, status);
        });
        for (auto _ : state) call();
        const double perCall = vubench::secondsPerCall(call);
        state.counters["transactions"] = static_cast<double>(n);
        // An unchanged apply may cause no transactions, hence the zero guard. With 40 transactions
        // and 20 microseconds per call the result is 500 ns.
        state.counters["ns_per_transaction"] = n == 0 ? 0.0 : perCall * 1e9 / static_cast<double>(n);
        // The baseline already covers n writes, so no division by n is needed: 30 microseconds
        // against 20 gives 1.5.
        state.counters["ratio_to_single_writes"] = baseline == 0.0 ? 0.0 : perCall / baseline;
    }

    vutest::FakeClock clock;
    // Declared after the clock it refers to, and in place before the constructor body builds the
    // map and the commit.
    nVUAPAL000::tScopedClock scopedClock{clock};
    std::unique_ptr<vuifw::SubsystemMap> map;
    std::unique_ptr<vuUmbraHLConfig::UmbraHLCommitHardware> commit;
    std::unique_ptr<vuifw::RegisterAccess> access;
};

hsaiKestrel::ChannelSettings channel(int32_t range) {
    hsaiKestrel::ChannelSettings s;
    s.channel = 1;
    s.impedance = 2;
    s.coupling = 1;
    s.verticalRangeSetting = range;
    s.equalizationFilter.coefficients.assign(16, 0.125);
    return s;
}

// 0: the same settings again, 1: the range alternating.
void BM_ApplyChannelSettings(benchmark::State& state) {
    CommitRig rig;
    // Applied once before measuring, so with argument 0 even the counted call repeats known
    // settings.
    rig.commit->applyChannelSettings(true, channel(3));
    int32_t range = 3;
    rig.measure(state, [&] {
        // The range flips before the apply, so the counted call already changes 3 to 5. The
        // captured variable keeps alternating through the timed loop and the separate timing run.
        if (state.range(0) == 1) range = range == 3 ? 5 : 3;
        rig.commit->applyChannelSettings(true, channel(range));
    });
}
BENCHMARK(BM_ApplyChannelSettings)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_CommitClockSettings(benchmark::State& state) {
    CommitRig rig;
    hsaiKestrel::ClockSettings s;
    s.dataClockDivider = 8;
    rig.measure(state, [&] { rig.commit->commitClockSettings(s); });
}
BENCHMARK(BM_CommitClockSettings)->Unit(benchmark::kMillisecond);

void BM_CommitEqualizationLoad(benchmark::State& state) {
    CommitRig rig;
    const std::vector<double> coefficients(16, 0.25);
    rig.measure(state, [&] { rig.commit->writeEqualizationFilter(1, coefficients); });
}
BENCHMARK(BM_CommitEqualizationLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
