// Array measurement requests (vuDavuv3710_FetchArrayMeasurement) of this
// build side by side with the builds of two earlier commits (Release with the
// benchmarks), named by VU_BENCH_REFERENCE_BUILDS as
// "7ef4e4f=<build folder>,3f79ce9=<build folder>". Each build's request runs
// in a fresh process of this program that loads that build's driver by path,
// the build's stand-ins on the library path; the builds take turns, round
// after round (the first build of a round moves on each round). A row is a
// device (the board model or the simulated device), a function, records x
// samples, the room the caller's array gives each waveform, and what is
// timed, as the process's CPU seconds of one request:
// - Steady: a request asked again on one acquisition (after one untimed, the
//   median of 25, or of those that fit in 2 s of CPU time once 5 were timed:
//   a request of the shorter rows takes a fraction of a millisecond, and
//   the median then spans more than a moment of other load);
// - First: the process's first request (the acquisition made before it);
// - Fetching: a request on a new acquisition each time (median of 5), its
//   fetch of every record timed with it.
// Counters: vs_<commit>, the median over the rounds of this build's time over
// that build's (below 1: faster); heap_MB and heap_MB_<commit>, the most the
// timed requests added to what the heap holds through operator new (this
// program counts it; the driver's arrays among it); added_MB and
// added_MB_<commit>, what they added to the resident size at its peak (the
// pages of code they ran first among it); peak_MB and peak_MB_<commit>, the
// peak resident size of the process; load, the load average (1 minute) when
// the row began. The memory row instead runs a NO_MEASUREMENT request over 1,000
// records x 10^4 samples of the simulated device in a process limited to
// 150 MB of address space: status and status_<commit> (0: it succeeded).
// Run pinned, e.g. taskset -c 2 bench_vuscope3710_exports
// --benchmark_filter=Bound.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DriverCalls.h"
#include "AllocationCounter.h"
#include "FreshProcess.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"

namespace {

// "<driver library>|<row>" in a child; the child reports
// "<seconds> <added KiB> <heap KiB> <peak KiB> <status>" or "error <text>".
constexpr const char* kBoundChildVariable = "VU_BENCH_BOUND_CHILD";
constexpr const char* kReferencesVariable = "VU_BENCH_REFERENCE_BUILDS";
constexpr int kRounds = 5;
constexpr int kTimedRequests = 5;
constexpr int kSteadyRequests = 25;
constexpr double kSteadyBudgetSeconds = 2.0;
constexpr long kMemoryRowLimitMB = 150;
constexpr ViInt32 kFirFilter = VUSCOPE_VAL_FIR_WINDOWED_FILTER;

enum class Timed { Steady, First, Fetching, MemoryLimited };

struct Row {
    bool board;
    ViInt32 function;
    ViInt32 records;
    ViInt32 samples;
    ViInt32 room;
    Timed timed;
};

std::string encode(const Row& row) {
    std::ostringstream out;
    out << row.board << ' ' << row.function << ' ' << row.records << ' ' << row.samples << ' '
        << row.room << ' ' << static_cast<int>(row.timed);
    return out.str();
}

bool decode(const std::string& text, Row& row) {
    std::istringstream in(text);
    int timed = 0;
    in >> row.board >> row.function >> row.records >> row.samples >> row.room >> timed;
    row.timed = static_cast<Timed>(timed);
    return static_cast<bool>(in);
}

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The process's resident size now (KiB), and the peak since resetPeak.
long residentKiB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string name = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(name, 0) == 0) return std::atol(line.c_str() + name.size());
    return 0;
}

void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// The most the heap held through operator new while observed.
long heapPeak = 0;
void watchHeap(long bytes) noexcept {
    heapPeak = std::max(heapPeak, vubench::bytesHeldThroughNew() + bytes);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t h = v.size() / 2;
    return v.size() % 2 == 1 ? v[h] : 0.5 * (v[h - 1] + v[h]);
}

using Exports = DriverCalls;

// ---- The child: one build's requests of one row ----

std::string measureRow(const std::string& driver, const Row& row) {
    if (row.timed == Timed::MemoryLimited) {
        const rlim_t limit = static_cast<rlim_t>(kMemoryRowLimitMB) << 20;
        const rlimit bounds{limit, limit};
        if (setrlimit(RLIMIT_AS, &bounds) != 0) return "error setrlimit";
    }
    const Exports x(dlopen(driver.c_str(), RTLD_NOW | RTLD_LOCAL));
    if (!x.missing.empty()) return "error unresolved: " + x.missing;
    ViSession vi = VI_NULL;
    std::string failure;
    const auto step = [&](const char* name, ViStatus status) {
        if (status >= 0 || !failure.empty()) return status >= 0 && failure.empty();
        ViStatus code = 0;
        ViChar text[512] = "";
        x.getError(vi, &code, sizeof text, text);
        failure = std::string("error ") + name + ": " + text;
        return false;
    };
    const char* options =
        row.board ? "Simulate=0" : "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
    const auto acquire = [&] {
        return step("InitiateAcquisition", x.initiateAcquisition(vi)) &&
               step("WaitForAcquisitionToFinish", x.waitForAcquisitionToFinish(vi, 60000));
    };
    if (!step("InitWithOptions", x.initWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE,
                                                   VI_TRUE, options, &vi)) ||
        !step("ConfigureVertical", x.configureVertical(vi, "0", 10.0, 0.0,
                                                       VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                       VI_TRUE)) ||
        !step("ConfigureHorizontalTiming",
              x.configureHorizontalTiming(vi, 1e9, row.samples, 50.0, row.records, VI_TRUE)) ||
        !step("ConfigureTriggerImmediate", x.configureTriggerImmediate(vi)))
        return failure;
    // A 25-tap low-pass FIR filter at a tenth of the rate.
    if (row.function == kFirFilter &&
        (!step("taps", x.setInt32(vi, "0", VUSCOPE_ATTR_MEAS_FILTER_TAPS, 25)) ||
         !step("cutoff", x.setReal64(vi, "0", VUSCOPE_ATTR_MEAS_FILTER_CUTOFF_FREQ, 1e8))))
        return failure;
    std::vector<ViReal64> values(static_cast<size_t>(row.records) * static_cast<size_t>(row.room));
    std::vector<vu3710API_WaveformInfo> info(static_cast<size_t>(row.records));
    ViStatus status = 0;
    const auto request = [&] {
        const double start = cpuSeconds();
        status = x.fetchArrayMeasurement(vi, "0", 60.0, row.function, row.room, values.data(),
                                         info.data());
        return cpuSeconds() - start;
    };
    if (!acquire()) return failure;
    if (row.timed == Timed::Steady) request();
    // What the timed requests add to the resident size and to the heap at
    // their peak.
    resetPeak();
    const long before = residentKiB("VmRSS");
    const long heapBefore = vubench::bytesHeldThroughNew();
    heapPeak = heapBefore;
    vubench::observeAllocations(watchHeap);
    double seconds = 0.0;
    if (row.timed == Timed::First || row.timed == Timed::MemoryLimited) {
        seconds = request();
    } else {
        std::vector<double> times;
        double spent = 0.0;
        const auto more = [&] {
            const int taken = static_cast<int>(times.size());
            if (row.timed != Timed::Steady) return taken < kTimedRequests;
            return taken < kTimedRequests || (taken < kSteadyRequests && spent < kSteadyBudgetSeconds);
        };
        while (status >= 0 && more()) {
            if (row.timed == Timed::Fetching && !times.empty() && !acquire()) return failure;
            times.push_back(request());
            spent += times.back();
        }
        seconds = median(times);
    }
    if (status < 0 && row.timed != Timed::MemoryLimited) {
        step("FetchArrayMeasurement", status);
        return failure;
    }
    vubench::observeAllocations(nullptr);
    const long added = residentKiB("VmHWM") - before;
    const long heap = (heapPeak - heapBefore) / 1024;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    x.close(vi);
    return std::to_string(seconds) + " " + std::to_string(added) + " " + std::to_string(heap) +
           " " + std::to_string(usage.ru_maxrss) + " " + std::to_string(status);
}

[[gnu::constructor]] void boundChild() {
    const char* request = std::getenv(kBoundChildVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    const std::string text(request);
    const size_t bar = text.find('|');
    Row row{};
    if (bar == std::string::npos || !decode(text.substr(bar + 1), row))
        vubench::endChildWithReport("error request " + text);
    vubench::endChildWithReport(measureRow(text.substr(0, bar), row));
}

// ---- The parent ----

struct Build {
    std::string name;    // the commit, or "this"
    std::string folder;  // the build folder
};

// This build, then each reference of VU_BENCH_REFERENCE_BUILDS.
std::vector<Build> builds(std::string& failure) {
    namespace fs = std::filesystem;
    std::vector<Build> all{{"this", fs::path(VUSCOPE3710_PATH).parent_path().parent_path().string()}};
    const char* references = std::getenv(kReferencesVariable);
    if (references == nullptr || *references == '\0') {
        failure = std::string("set ") + kReferencesVariable + "=<commit>=<build folder>,...";
        return {};
    }
    std::stringstream list(references);
    std::string entry;
    while (std::getline(list, entry, ',')) {
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) {
            failure = std::string("malformed ") + kReferencesVariable;
            return {};
        }
        all.push_back({entry.substr(0, equals), entry.substr(equals + 1)});
    }
    return all;
}

// The library path and relocation map of a build's stand-ins (as its
// platform/with-stand-ins sets them), with its driver's folder first.
std::vector<std::string> environmentOf(const Build& build) {
    std::ifstream script(build.folder + "/platform/with-stand-ins");
    std::string line;
    std::string standIns;
    const std::string assignment = "LD_LIBRARY_PATH=\"";
    while (std::getline(script, line)) {
        if (line.rfind(assignment, 0) != 0) continue;
        standIns = line.substr(assignment.size());
        standIns = standIns.substr(0, standIns.find_first_of("$\""));
    }
    return {"LD_LIBRARY_PATH=" + build.folder + "/src:" + standIns,
            "VURELOCATIONS_MAP=" + build.folder + "/platform/build-tree-relocations.map"};
}

double loadAverage() {
    std::ifstream in("/proc/loadavg");
    double load = 0.0;
    in >> load;
    return load;
}

void boundRow(benchmark::State& state, Row row) {
    std::string failure;
    const std::vector<Build> all = builds(failure);
    if (all.empty()) {
        state.SkipWithError(failure.c_str());
        return;
    }
    const double load = loadAverage();
    std::vector<std::vector<double>> seconds(all.size()), added(all.size()), heaps(all.size()),
        peaks(all.size()), statuses(all.size());
    for (auto _ : state) {
        const int rounds = row.timed == Timed::MemoryLimited ? 1 : kRounds;
        for (int round = 0; round < rounds; ++round) {
            for (size_t turn = 0; turn < all.size(); ++turn) {
                const size_t k = (turn + static_cast<size_t>(round)) % all.size();
                const Build& build = all[k];
                std::string report;
                double s = 0.0;
                long grown = 0;
                long heap = 0;
                long peak = 0;
                int status = 0;
                if (!vubench::runFreshProcess(kBoundChildVariable,
                                              build.folder + "/src/libvuscope3710.so.1|" + encode(row),
                                              report, failure, environmentOf(build)) ||
                    std::sscanf(report.c_str(), "%lf %ld %ld %ld %d", &s, &grown, &heap, &peak, &status) !=
                        5) {
                    state.SkipWithError((build.name + ": " + (failure.empty() ? report : failure)).c_str());
                    return;
                }
                seconds[k].push_back(s);
                added[k].push_back(static_cast<double>(grown) / 1024.0);
                heaps[k].push_back(static_cast<double>(heap) / 1024.0);
                peaks[k].push_back(static_cast<double>(peak) / 1024.0);
                statuses[k].push_back(status);
            }
        }
        state.SetIterationTime(median(seconds[0]));
    }
    state.counters["load"] = load;
    state.counters["added_MB"] = median(added[0]);
    state.counters["heap_MB"] = median(heaps[0]);
    state.counters["peak_MB"] = median(peaks[0]);
    if (row.timed == Timed::MemoryLimited) state.counters["status"] = statuses[0][0];
    for (size_t k = 1; k < all.size(); ++k) {
        state.counters["added_MB_" + all[k].name] = median(added[k]);
        state.counters["heap_MB_" + all[k].name] = median(heaps[k]);
        state.counters["peak_MB_" + all[k].name] = median(peaks[k]);
        if (row.timed == Timed::MemoryLimited) {
            state.counters["status_" + all[k].name] = statuses[k][0];
            continue;
        }
        std::vector<double> ratios;
        for (size_t i = 0; i < seconds[0].size(); ++i) ratios.push_back(seconds[0][i] / seconds[k][i]);
        state.counters["vs_" + all[k].name] = median(ratios);
    }
}

constexpr ViInt32 kNone = VUSCOPE_VAL_NO_MEASUREMENT;
constexpr ViInt32 kAverage = VUSCOPE_VAL_ARRAY_AVERAGE;
constexpr ViInt32 kHanning = VUSCOPE_VAL_HANNING_WINDOW;

#define VU_BOUND_ROW(name, ...)                                                       \
    BENCHMARK_CAPTURE(boundRow, name, Row{__VA_ARGS__})->Iterations(1)->UseManualTime() \
        ->Unit(benchmark::kMillisecond)

// One record of the board model, asked again on one acquisition.
VU_BOUND_ROW(BoundAverage1e6Steady, true, kAverage, 1, 1000000, 1000000, Timed::Steady);
VU_BOUND_ROW(BoundAverage1e3Steady, true, kAverage, 1, 1000, 1000, Timed::Steady);
VU_BOUND_ROW(BoundHanning1e6Steady, true, kHanning, 1, 1000000, 1000000, Timed::Steady);
VU_BOUND_ROW(BoundFir1e6Steady, true, kFirFilter, 1, 1000000, 1000000, Timed::Steady);
VU_BOUND_ROW(BoundNone1e6Steady, true, kNone, 1, 1000000, 1000000, Timed::Steady);
VU_BOUND_ROW(BoundNone1e3Steady, true, kNone, 1, 1000, 1000, Timed::Steady);
// A large array for a small record.
VU_BOUND_ROW(BoundNone1e3In1e6Steady, true, kNone, 1, 1000, 1000000, Timed::Steady);
VU_BOUND_ROW(BoundAverage1e3In1e6Steady, true, kAverage, 1, 1000, 1000000, Timed::Steady);
// A process's first request.
VU_BOUND_ROW(BoundNone1e6First, true, kNone, 1, 1000000, 1000000, Timed::First);
VU_BOUND_ROW(BoundAverage1e6First, true, kAverage, 1, 1000000, 1000000, Timed::First);
// Requests that fetch: a new acquisition each.
VU_BOUND_ROW(BoundNone1e6Fetching, true, kNone, 1, 1000000, 1000000, Timed::Fetching);
VU_BOUND_ROW(BoundAverage1e6Fetching, true, kAverage, 1, 1000000, 1000000, Timed::Fetching);
// Many records of 10^4 samples.
VU_BOUND_ROW(BoundNone64x1e4Steady, true, kNone, 64, 10000, 10000, Timed::Steady);
VU_BOUND_ROW(BoundAverage64x1e4Steady, true, kAverage, 64, 10000, 10000, Timed::Steady);
VU_BOUND_ROW(BoundNone1000x1e4Steady, false, kNone, 1000, 10000, 10000, Timed::Steady);
VU_BOUND_ROW(BoundAverage1000x1e4Steady, false, kAverage, 1000, 10000, 10000, Timed::Steady);
// The memory row.
VU_BOUND_ROW(BoundNone1000x1e4Under150MB, false, kNone, 1000, 10000, 10000, Timed::MemoryLimited);

}  // namespace
