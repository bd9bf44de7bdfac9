// Fetches of one record of 1000 samples on "0" from the board model
// ("PXI1Slot2", Simulate=0), through this build's driver beside the
// baselines' (DriverBuilds.h), each in fresh processes: vuDavuv3710_Fetch
// (volts) and vuDavuv3710_FetchBinary16 of one acquisition again and again,
// per fetch after 200 untimed ones (steady), and a process's first fetch
// after its open, configuration and acquisition (first). The rows report
// processor and elapsed time per fetch and their ratios to each baseline.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTiming.h"
#include "DriverCalls.h"
#include "FreshProcess.h"
#include "SideBySide.h"

namespace {

// Set in a child: "<driver> <volts|binary16> <steady|first>".
constexpr const char* kBoardFetchVariable = "VU_BENCH_BOARD_FETCH";
constexpr ViInt32 kSamples = 1000;
constexpr int kWarmUp = 200;
constexpr int kTimedFetches = 2000;

vubench::ChildTiming measureBoardFetches(const char* driverPath, bool volts, bool firstOnly) {
    vubench::ChildTiming t;
    DriverSession session(driverPath);
    const DriverCalls& x = session.calls();
    const ViSession& vi = session.vi;
    if (!session.open("Simulate=0", 250e6, kSamples, 1) ||
        !session.step("initiate", x.initiateAcquisition(vi)) ||
        !session.step("wait", x.waitForAcquisitionToFinish(vi, 5000))) {
        t.failure = session.failure;
        return t;
    }
    std::vector<ViReal64> scaled(kSamples);
    std::vector<ViInt16> codes(kSamples);
    vu3710API_WaveformInfo info{};
    const auto fetch = [&]() -> long {
        return volts ? x.fetch(vi, "0", 5.0, kSamples, scaled.data(), &info)
                     : x.fetchBinary16(vi, "0", 5.0, kSamples, codes.data(), &info);
    };
    const auto describe = [&](long status) {
        return "fetch " + std::to_string(status) + " " + x.errorOf(vi);
    };
    t = firstOnly ? vubench::timeCalls(0, 1, fetch, describe)
                  : vubench::timeCalls(kWarmUp, kTimedFetches, fetch, describe);
    if (t.failure.empty() && info.sampleCount != kSamples)
        t.failure = "a fetch delivered " + std::to_string(info.sampleCount) + " samples";
    return t;
}

// Runs in a child before main: measures, reports and ends the process.
[[gnu::constructor]] void boardFetchChild() {
    const char* const request = std::getenv(kBoardFetchVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    char driver[4096] = "", form[16] = "", mode[16] = "";
    vubench::ChildTiming t;
    if (std::sscanf(request, "%4095s %15s %15s", driver, form, mode) != 3)
        t.failure = std::string("bad request: ") + request;
    else
        t = measureBoardFetches(driver, std::strcmp(form, "volts") == 0,
                                std::strcmp(mode, "first") == 0);
    vubench::endChildWithReport(t.report());
}

void BM_BoardFetchBesideBaselines(benchmark::State& state, const char* form, const char* mode) {
    vubench::sideBySide(state, kBoardFetchVariable, std::string(form) + " " + mode);
}
BENCHMARK_CAPTURE(BM_BoardFetchBesideBaselines, FetchSteady, "volts", "steady")
    ->Iterations(16)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoardFetchBesideBaselines, FetchBinary16Steady, "binary16", "steady")
    ->Iterations(16)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoardFetchBesideBaselines, FetchFirst, "volts", "first")
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BoardFetchBesideBaselines, FetchBinary16First, "binary16", "first")
    ->Iterations(12)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
