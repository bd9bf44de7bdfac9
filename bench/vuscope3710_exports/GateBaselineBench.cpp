// The exports' fork gate against a baseline build, side by side: a real
// session ("PXI1Slot2", Simulate=0, on the board model of each build's
// stand-ins) opened through the driver library loaded by path, as a host
// loads it, in a fresh process per side and round, the two sides in turn
// (the first side alternates), so that both see the same load:
// - write_read: vuDavuv3710_SetAttributeViReal64 then
//   vuDavuv3710_GetAttributeViReal64 of the vertical range of "0" (the read
//   after a write verifies the session's settings again);
// - read: the read alone;
// - read_4_threads: four threads reading the session together (wall time per
//   read, all reads together): run it on four cores (taskset -c 0-3);
// - first_write_read: the process's first write and read after the open.
// Each counter is the median over the rounds of this build's time over the
// baseline's in the same round (below 1: faster); the _ns counters are this
// build's medians, and load_1min the machine's load average as the rows ran.
// The baseline is the build folder named by VU_BASELINE_BUILD (a release
// build of another commit, read only: its state folder is not used); the row
// is skipped without it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "DriverCalls.h"
#include "FreshProcess.h"
#include "SecondsPerCall.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"

namespace {

constexpr const char* kSideVariable = "VU_GATE_BASELINE_SIDE";
constexpr int kReadingThreads = 4;

// The driver calls every build has (DriverCalls.h), and the attribute read.
struct Exports : DriverCalls {
    explicit Exports(void* library) : DriverCalls(library) {
        bind(library, getReal64, "vuDavuv3710_GetAttributeViReal64");
    }
    decltype(&vuDavuv3710_GetAttributeViReal64) getReal64 = nullptr;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t h = values.size() / 2;
    return values.size() % 2 == 1 ? values[h] : 0.5 * (values[h - 1] + values[h]);
}

// Wall seconds per read of kReadingThreads threads reading `reads` times each.
template <typename Read>
double secondsPerReadOnThreads(Read read, long reads) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kReadingThreads; ++t) {
        threads.emplace_back([&] {
            ++ready;
            while (!go) std::this_thread::yield();
            for (long i = 0; i < reads; ++i) failed += read() < 0;
        });
    }
    while (ready < kReadingThreads) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    go = true;
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return failed != 0 ? -1.0 : seconds / static_cast<double>(reads * kReadingThreads);
}

// In the child: the four times of the driver library at path, in ns, or
// "error ..." with what failed.
std::string measureSide(const char* path) {
    void* const library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string("error ") + dlerror();
    const Exports x(library);
    if (!x.missing.empty()) return "error unresolved: " + x.missing;
    ViSession vi = VI_NULL;
    const ViStatus opened =
        x.initWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_FALSE, "Simulate=0", &vi);
    if (opened < 0) return "error InitWithOptions: " + std::to_string(opened);
    double value = 1.0;
    const auto write = [&] {
        value = value == 1.0 ? 2.0 : 1.0;
        return x.setReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, value);
    };
    const auto read = [&] {
        ViReal64 range = 0.0;
        return x.getReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range);
    };
    std::string report;
    const auto firstStart = std::chrono::steady_clock::now();
    const bool firstPassed = write() >= 0 && read() >= 0;
    const double first =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - firstStart).count();
    if (!firstPassed) {
        report = "error the first write or read failed";
    } else {
        const auto [pair, alone] = vubench::medianSecondsPerCallInTurn(
            5, [&] { return write() + read(); }, read);
        const long reads = std::max(1000L, static_cast<long>(0.05 / alone));
        std::vector<double> onThreads;
        for (int round = 0; round < 3; ++round) onThreads.push_back(secondsPerReadOnThreads(read, reads));
        const double four = median(onThreads);
        if (four < 0.0) {
            report = "error a read on the threads failed";
        } else {
            char line[160];
            std::snprintf(line, sizeof line, "%.3f %.3f %.3f %.3f", pair * 1e9, alone * 1e9,
                          four * 1e9, first * 1e9);
            report = line;
        }
    }
    x.close(vi);
    return report;
}

[[gnu::constructor]] void sideChild() {
    const char* const path = std::getenv(kSideVariable);
    if (path == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    vubench::endChildWithReport(measureSide(path));
}

// A build folder's driver and the environment of its stand-ins; the state
// folder is one of this run's own.
struct Side {
    std::string driver;
    std::vector<std::string> environment;
};

bool makeSide(const std::filesystem::path& build, const std::filesystem::path& scratch,
              const char* name, Side& side, std::string& failure) {
    side.driver = (build / "src" / "libvuscope3710.so").string();
    if (!std::filesystem::exists(side.driver)) {
        failure = "no driver library in " + build.string();
        return false;
    }
    const std::filesystem::path state = scratch / name;
    std::filesystem::create_directories(state);
    const std::filesystem::path map = scratch / (std::string(name) + ".map");
    std::ofstream(map) << "datarootdir=" << (build / "platform" / "share").string()
                       << "\nsharedstatedir=" << state.string() << "\n";
    std::string path;
    for (const char* standIn : {"vurocoapi", "vuscope", "vurelocations", "vuquorin", "ivi"}) {
        if (!path.empty()) path += ':';
        path += (build / "platform" / standIn).string();
    }
    side.environment = {"LD_LIBRARY_PATH=" + path, "VURELOCATIONS_MAP=" + map.string()};
    return true;
}

constexpr int kRows = 4;

bool runSide(const Side& side, double (&times)[kRows], std::string& failure) {
    std::string report;
    if (!vubench::runFreshProcess(kSideVariable, side.driver, report, failure, side.environment))
        return false;
    std::istringstream in(report);
    if (!(in >> times[0] >> times[1] >> times[2] >> times[3])) {
        failure = "child: " + report;
        return false;
    }
    return true;
}

double loadAverage() {
    double load = 0.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

void BM_GateAgainstBaseline(benchmark::State& state) {
    const char* const baseline = std::getenv("VU_BASELINE_BUILD");
    if (baseline == nullptr || *baseline == '\0') {
        state.SkipWithError("VU_BASELINE_BUILD names no baseline build folder");
        return;
    }
    char scratchTemplate[] = "/tmp/vu-gate-baseline-XXXXXX";
    if (mkdtemp(scratchTemplate) == nullptr) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::filesystem::path scratch(scratchTemplate);
    // This build's folder holds src/ with the driver library.
    const std::filesystem::path own =
        std::filesystem::canonical(VUSCOPE3710_PATH).parent_path().parent_path();
    Side sides[2];
    std::string failure;
    if (!makeSide(own, scratch, "own", sides[0], failure) ||
        !makeSide(baseline, scratch, "baseline", sides[1], failure)) {
        state.SkipWithError(failure.c_str());
        std::filesystem::remove_all(scratch);
        return;
    }
    std::vector<double> ratios[kRows];
    std::vector<double> ownNs[kRows];
    std::vector<double> loads;
    int round = 0;
    for (auto _ : state) {
        double times[2][kRows];
        const int first = round++ % 2;
        for (int k = 0; k < 2; ++k) {
            const int s = (first + k) % 2;
            if (!runSide(sides[s], times[s], failure)) {
                state.SkipWithError(((s == 0 ? "this build: " : "baseline: ") + failure).c_str());
                std::filesystem::remove_all(scratch);
                return;
            }
        }
        for (int row = 0; row < kRows; ++row) {
            ratios[row].push_back(times[0][row] / times[1][row]);
            ownNs[row].push_back(times[0][row]);
        }
        loads.push_back(loadAverage());
    }
    std::filesystem::remove_all(scratch);
    const char* names[kRows] = {"write_read", "read", "read_4_threads", "first_write_read"};
    for (int row = 0; row < kRows; ++row) {
        state.counters[names[row]] = median(ratios[row]);
        state.counters[std::string(names[row]) + "_ns"] = median(ownNs[row]);
    }
    state.counters["load_1min"] = median(loads);
}

BENCHMARK(BM_GateAgainstBaseline)->Iterations(9)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
