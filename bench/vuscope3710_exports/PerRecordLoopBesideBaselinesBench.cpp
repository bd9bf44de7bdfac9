// A per-record loop through this build's driver beside the baselines'
// (DriverBuilds.h), each in fresh processes: K records of 1000 samples on
// "0", acquired once, then for each record r VUSCOPE_ATTR_FETCH_RECORD_NUMBER
// set to r (VUSCOPE_ATTR_FETCH_NUM_RECORDS 1) and one request of it, a scalar
// (vuDavuv3710_FetchMeasurement), statistics (vuDavuv3710_FetchMeasurementStats)
// or array (vuDavuv3710_FetchArrayMeasurement) request; with an
// VUSCOPE_VAL_ARRAY_AVERAGE step (VUSCOPE_VAL_VOLTAGE_MAX, the array request
// the processed record) or over the running histogram
// (VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS, the array request
// VUSCOPE_VAL_VOLTAGE_HISTOGRAM). A row's time is per request (the position's
// write with it): over the whole loop (Total), or over its last tenth
// (LastTenth), whose records enter beside every record before them. The
// rows report processor and elapsed time per request and their ratios to
// each baseline.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ChildTiming.h"
#include "DriverCalls.h"
#include "FreshProcess.h"
#include "SideBySide.h"
#include "vuDavuv3710Attributes.h"
#include "vuscope3710Attributes.h"

namespace {

// Set in a child: "<driver> <records> <kind> <running> <board> <total|last>".
constexpr const char* kLoopVariable = "VU_BENCH_PER_RECORD_LOOP";
constexpr ViInt32 kSamples = 1000;

enum Kind { kScalar = 0, kStatistics = 1, kArray = 2 };
enum Running { kAverageStep = 0, kHistogram = 1 };

vubench::ChildTiming measureLoop(const char* driverPath, ViInt32 records, int kind, int running,
                                 bool board, bool lastTenth) {
    vubench::ChildTiming t;
    DriverSession session(driverPath);
    const DriverCalls& x = session.calls();
    const ViSession& vi = session.vi;
    const char* options = board ? "Simulate=0" : "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
    const bool stepped = running == kAverageStep;
    if (!session.open(options, 1e9, kSamples, records) ||
        (stepped && !session.step("step", x.addWaveformProcessing(vi, "0", VUSCOPE_VAL_ARRAY_AVERAGE))) ||
        !session.step("initiate", x.initiateAcquisition(vi)) ||
        !session.step("wait", x.waitForAcquisitionToFinish(vi, 60000)) ||
        !session.step("records", x.setInt64(vi, "", VUSCOPE_ATTR_FETCH_NUM_RECORDS, 1))) {
        t.failure = session.failure;
        return t;
    }
    const ViInt32 scalar = stepped ? VUSCOPE_VAL_VOLTAGE_MAX : VUSCOPE_VAL_VOLTAGE_HISTOGRAM_HITS;
    const ViInt32 array = stepped ? VUSCOPE_VAL_NO_MEASUREMENT : VUSCOPE_VAL_VOLTAGE_HISTOGRAM;
    std::vector<ViReal64> values(kSamples);
    ViReal64 mean = 0, stdev = 0, min = 0, max = 0;
    ViInt32 count = 0;
    vu3710API_WaveformInfo info{};
    const ViInt32 timedFrom = lastTenth ? records - records / 10 : 0;
    double cpu = 0.0;
    auto wall = std::chrono::steady_clock::now();
    for (ViInt32 r = 0; r < records; ++r) {
        if (r == timedFrom) {
            cpu = vubench::threadSeconds();
            wall = std::chrono::steady_clock::now();
        }
        ViStatus status = x.setInt64(vi, "", VUSCOPE_ATTR_FETCH_RECORD_NUMBER, r);
        if (status >= 0) {
            switch (kind) {
                case kScalar:
                    status = x.fetchMeasurement(vi, "0", 5.0, scalar, values.data());
                    break;
                case kStatistics:
                    status = x.fetchMeasurementStats(vi, "0", 5.0, scalar, values.data(), &mean, &stdev,
                                                     &min, &max, &count);
                    break;
                default:
                    status = x.fetchArrayMeasurement(vi, "0", 5.0, array, kSamples, values.data(), &info);
                    break;
            }
        }
        if (!session.step("request", status)) {
            t.failure = session.failure;
            return t;
        }
    }
    const double timed = records - timedFrom;
    t.cpu = (vubench::threadSeconds() - cpu) / timed;
    t.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count() / timed;
    return t;
}

// Runs in a child before main: measures, reports and ends the process.
[[gnu::constructor]] void perRecordLoopChild() {
    const char* const request = std::getenv(kLoopVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    char driver[4096] = "", mode[16] = "";
    int records = 0, kind = 0, running = 0, board = 0;
    vubench::ChildTiming t;
    if (std::sscanf(request, "%4095s %d %d %d %d %15s", driver, &records, &kind, &running, &board, mode) != 6)
        t.failure = std::string("bad request: ") + request;
    else
        t = measureLoop(driver, records, kind, running, board != 0, std::strcmp(mode, "last") == 0);
    vubench::endChildWithReport(t.report());
}

void BM_PerRecordLoopBesideBaselines(benchmark::State& state, const char* mode) {
    vubench::sideBySide(state, kLoopVariable,
                        std::to_string(state.range(0)) + " " + std::to_string(state.range(1)) + " " +
                            std::to_string(state.range(2)) + " " + std::to_string(state.range(3)) + " " +
                            mode);
}

// records, kind (0 scalar, 1 statistics, 2 array), running (0 average step,
// 1 histogram), board (0 the simulated device, 1 the board model).
void loopRows(benchmark::internal::Benchmark* b) {
    b->ArgNames({"records", "kind", "running", "board"});
    for (const int running : {kAverageStep, kHistogram})
        for (const int kind : {kScalar, kStatistics, kArray}) {
            for (const int records : {1000, 3000}) b->Args({records, kind, running, 0});
            b->Args({1000, kind, running, 1});
        }
}

BENCHMARK_CAPTURE(BM_PerRecordLoopBesideBaselines, Total, "total")
    ->Apply(loopRows)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_PerRecordLoopBesideBaselines, LastTenth, "last")
    ->Apply(loopRows)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
