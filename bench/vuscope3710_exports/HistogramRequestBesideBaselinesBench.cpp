// The accumulated voltage histogram's request through this build's driver
// beside the baselines' (DriverBuilds.h), each in fresh processes, on a
// simulated session: K records of 1000 samples at 100 MS/s on "0", the
// histogram's size set to the row's bins, and after each initiate one
// vuDavuv3710_FetchMeasurement of VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS over
// every record (VUSCOPE_ATTR_FETCH_NUM_RECORDS -1). Per request: the
// requests after the first (steady), and a process's first request, which
// lays the bins out (first). The rows report processor and elapsed time per
// request and their ratios to each baseline.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTiming.h"
#include "DriverCalls.h"
#include "FreshProcess.h"
#include "SideBySide.h"
#include "vuscope3710Attributes.h"

namespace {

// Set in a child: "<driver> <records> <bins> <steady|first>".
constexpr const char* kHistogramVariable = "VU_BENCH_HISTOGRAM_REQUEST";
constexpr int kSteadyRequests = 3;

vubench::ChildTiming measureHistogramRequests(const char* driverPath, ViInt32 records,
                                              ViInt32 bins, bool firstOnly) {
    vubench::ChildTiming t;
    DriverSession session(driverPath);
    const DriverCalls& x = session.calls();
    const ViSession& vi = session.vi;
    if (!session.open("Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", 1e8, 1000, records) ||
        !session.step("bins", x.setInt32(vi, "0", VUSCOPE_ATTR_MEAS_VOLTAGE_HISTOGRAM_SIZE, bins))) {
        t.failure = session.failure;
        return t;
    }
    std::vector<ViReal64> hits(static_cast<size_t>(records));
    // One request after a new acquisition: the initiate is not timed.
    const auto request = [&] {
        if (!session.step("initiate", x.initiateAcquisition(vi))) return false;
        const double cpu = vubench::threadSeconds();
        const auto wall = std::chrono::steady_clock::now();
        const ViStatus status =
            x.fetchMeasurement(vi, "0", 5.0, VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS, hits.data());
        t.cpu += vubench::threadSeconds() - cpu;
        t.wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        return session.step("request", status);
    };
    // The first request lays the bins out: not a steady one.
    if (!firstOnly && !request()) {
        t.failure = session.failure;
        return t;
    }
    t.cpu = t.wall = 0.0;
    const int timed = firstOnly ? 1 : kSteadyRequests;
    for (int r = 0; r < timed; ++r) {
        if (!request()) {
            t.failure = session.failure;
            return t;
        }
    }
    t.cpu /= timed;
    t.wall /= timed;
    return t;
}

// Runs in a child before main: measures, reports and ends the process.
[[gnu::constructor]] void histogramRequestChild() {
    const char* const request = std::getenv(kHistogramVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    char driver[4096] = "", mode[16] = "";
    int records = 0, bins = 0;
    vubench::ChildTiming t;
    if (std::sscanf(request, "%4095s %d %d %15s", driver, &records, &bins, mode) != 4)
        t.failure = std::string("bad request: ") + request;
    else
        t = measureHistogramRequests(driver, records, bins, std::strcmp(mode, "first") == 0);
    vubench::endChildWithReport(t.report());
}

void BM_HistogramRequestBesideBaselines(benchmark::State& state, const char* mode) {
    vubench::sideBySide(state, kHistogramVariable,
                        std::to_string(state.range(0)) + " " + std::to_string(state.range(1)) +
                            " " + mode);
}
BENCHMARK_CAPTURE(BM_HistogramRequestBesideBaselines, Steady, "steady")
    ->ArgNames({"records", "bins"})
    ->Args({1, 256})
    ->Args({1, 65536})
    ->Args({1, 1048576})
    ->Args({16, 65536})
    ->Args({16, 1048576})
    ->Args({64, 65536})
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_HistogramRequestBesideBaselines, First, "first")
    ->ArgNames({"records", "bins"})
    ->Args({1, 1048576})
    ->Args({16, 1048576})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
