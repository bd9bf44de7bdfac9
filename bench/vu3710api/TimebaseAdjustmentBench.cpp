// The timebase adjustment on the board model through the high-level commit
// this build installs: a coarse adjustment of -1 step (65534 clock-synthesizer
// pulses and the JESD check) in bus writes per second, against as many
// single-word writes in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <exception>
#include <memory>

#include "BusRig.h"
#include "SecondsPerCall.h"
#include "support/status/Exception.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710api/vuapal/FakeClock.h"
#include "vuHsaiKestrelSync/KestrelAdjustmentPrimitive.h"
#include "vuKestrelDevCaps/3710/UmbraDevCapsFactory.h"
#include "vuUmbraHLConfig/UmbraHLVerifyBase.h"
#include "vuifw/Context.h"
#include "vuifw/RegisterAccess.h"
#include "vuifw/SubsystemMap.h"
#include "vuumbraconfig/ModelKinds.h"

namespace {

struct AdjustmentRig : vubench::BusRig {
    AdjustmentRig() {
        clock.yieldStep = 1000000;
        map = std::make_unique<vuifw::SubsystemMap>(*bus, status);
        board = map->getContext(0, status)->findSubsystem(2000, 0, status);
        // The baseline's single words go to the public registers, as the
        // clocking benchmark's do.
        vuifw::Context* cpld = board->findSubsystem(500, 0, status)->findSubsystem(502, 0, status);
        access = std::make_unique<vuifw::RegisterAccess>(bus.get(), cpld, true);
    }
    // Builds the installed commit on the board, commits the default clock
    // and the primitive over it; false (with why) when that cannot be done.
    bool prepare(const char*& why) {
        const auto parts = vu3710API::installedUmbraHardwareParts();
        if (!parts.makeCommit) {
            why = "this build installs no high-level commit";
            return false;
        }
        try {
            commit = parts.makeCommit(*bus, *board, "vu3710:1/17/0/0", 100);
            const auto verify = parts.makeVerify(capabilities, calibration);
            commit->commitClockSettings(
                verify->computeDefaultClockSettings(false, 0, false, 0.0, 0.0));
        } catch (const std::exception&) {
            why = "the commit failed on the board model";
            return false;
        }
        primitive = std::make_unique<vuHsaiKestrelSync::KestrelAdjustmentPrimitive>(
            *commit, *calibration, *capabilities);
        return true;
    }
    void adjust(int32_t steps) {
        int32_t a = 0, b = 0;
        bool flag = false;
        primitive->applyCoarseAdjustment(steps, false, &a, &b, &flag);
    }
    // Writes of the bus while call runs.
    template <typename Call>
    uint64_t countWrites(Call&& call) {
        scoped->bus().clearRecords();
        scoped->bus().setRecording(true);
        call();
        scoped->bus().setRecording(false);
        uint64_t writes = 0;
        for (const auto& a : scoped->bus().accesses()) writes += a.isWrite ? 1 : 0;
        scoped->bus().clearRecords();
        return writes;
    }

    vutest::FakeClock clock;
    nVUAPAL000::tScopedClock scopedClock{clock};
    std::unique_ptr<vuifw::SubsystemMap> map;
    vuifw::Context* board = nullptr;
    std::unique_ptr<vuifw::RegisterAccess> access;
    vu3710API::DeviceCapabilities capabilities =
        hsaiKestrel::makeKestrelDevCaps(vuumbraconfig::kProductCodeUmbra1GSps);
    vu3710API::CalibrationData calibration = std::make_shared<vuUmbraCalData::UmbraCalData>(
        vutest::cal::canonicalFactoryBlob(), vutest::cal::canonicalExternalBlob(),
        vutest::cal::canonicalSelfBlob());
    std::unique_ptr<vu3710API::HighLevelCommit> commit;
    std::unique_ptr<vuHsaiKestrelSync::KestrelAdjustmentPrimitive> primitive;
};

void BM_CoarseAdjustmentOfMinusOneStep(benchmark::State& state) {
    AdjustmentRig rig;
    const char* why = "";
    if (!rig.prepare(why)) {
        state.SkipWithError(why);
        return;
    }
    const uint64_t writes = rig.countWrites([&] { rig.adjust(-1); });
    nVUAPALS100::tStatus status;
    const double baseline = vubench::secondsPerCall([&] {
        for (uint64_t i = 0; i < writes; ++i) {
            rig.access->write32(0x8100 + 4 * static_cast<uint32_t>(i % 8), static_cast<uint32_t>(i),
                                status);
        }
    });
    for (auto _ : state) rig.adjust(-1);
    const double perCall = vubench::secondsPerCall([&] { rig.adjust(-1); });
    state.counters["writes_per_adjustment"] = static_cast<double>(writes);
    state.counters["writes_per_second"] = static_cast<double>(writes) / perCall;
    state.counters["single_writes_per_second"] = static_cast<double>(writes) / baseline;
    state.counters["ratio_to_single_writes"] = perCall / baseline;
}
BENCHMARK(BM_CoarseAdjustmentOfMinusOneStep)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
