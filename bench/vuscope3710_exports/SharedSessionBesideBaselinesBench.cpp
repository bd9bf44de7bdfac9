// Threads sharing simulated driver sessions, this build's driver side by
// side with earlier builds of it (DriverBuilds.h, SideBySide.h): each build
// in fresh processes, in turn, round after round. The child pins itself, and
// so every thread it starts, to the first one or two cores it may use, opens
// "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe" through the build's
// driver loaded by path, and its threads call together for a fixed time.
// The rows:
// - Read/<threads>/<cores>: 1, 2, 4 or 8 threads reading the vertical range
//   of "0" (vuDavuv3710_GetAttributeViReal64) of one session;
// - WriteRead/4/<cores>: four threads each writing the vertical range (1.0
//   and 2.0 in turn) and reading it, a pair a call;
// - ReadTwoSessions/1/<cores>: one thread reading two sessions in turn;
// - CloseBesideReaders/8/<cores>: a session closed while eight threads loop
//   reads of it (which end when the close has made the handle invalid),
//   fifty times a process; the close's median and largest times.
// Counters of the call rows (medians over the rounds): each build's elapsed
// time per call, all threads' calls together (<name>_wall_us: one over the
// calls per second), and the process's processor time per call
// (<name>_cpu_us); for each baseline this build's over it (wall_x_<name>,
// cpu_x_<name>: below 1 is faster, and more calls a second). The close
// rows: <name>_close_median_ms and <name>_close_max_ms, medians over the
// rounds, and this build's over each baseline's (close_median_x_<name>,
// close_max_x_<name>).
// VU_BENCH_BASELINE_BUILDS names the baselines, e.g.
// "7ef4e4f=/work/ref/7ef4e4f/build/release,b476e982=/work/ref/b476e982/build/release".
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ChildTiming.h"
#include "DriverBuilds.h"
#include "DriverCalls.h"
#include "FreshProcess.h"
#include "SideBySide.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"

namespace {

// "<driver> <row> <threads> <cores>".
constexpr const char* kRequestVariable = "VU_BENCH_SHARED_SESSION_CHILD";
constexpr const char* kSimulated = "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe";
constexpr auto kCallingTime = std::chrono::milliseconds(300);
constexpr int kCloses = 50;
constexpr int kRounds = 5;

enum Row : int { kRead, kWriteRead, kReadTwoSessions, kCloseBesideReaders };

// ---- The child ----

struct Exports : DriverCalls {
    explicit Exports(void* library) : DriverCalls(library) {
        bind(library, getReal64, "vuDavuv3710_GetAttributeViReal64");
    }
    decltype(&vuDavuv3710_GetAttributeViReal64) getReal64 = nullptr;
};

double processSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Pins the process's calling thread (and the threads it starts) to the first
// cores it may use; false when it may use fewer.
bool pinTo(int cores) {
    cpu_set_t allowed, pinned;
    CPU_ZERO(&pinned);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return false;
    int taken = 0;
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < cores; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        CPU_SET(cpu, &pinned);
        ++taken;
    }
    return taken == cores && sched_setaffinity(0, sizeof pinned, &pinned) == 0;
}

// Runs call on threads threads together for kCallingTime: the elapsed and
// processor time per call, all calls together.
template <typename Call>
vubench::ChildTiming callTogether(int threads, Call call) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> calls{0}, failed{0};
    std::vector<std::thread> callers;
    for (int t = 0; t < threads; ++t) {
        callers.emplace_back([&, t] {
            ++ready;
            while (!go) std::this_thread::yield();
            long made = 0, bad = 0;
            for (long i = 0; !stop.load(std::memory_order_relaxed); ++i, ++made) bad += call(t, i) < 0;
            calls += made;
            failed += bad;
        });
    }
    while (ready < threads) std::this_thread::yield();
    const double cpuStart = processSeconds();
    const auto wallStart = std::chrono::steady_clock::now();
    go = true;
    std::this_thread::sleep_for(kCallingTime);
    stop = true;
    for (std::thread& caller : callers) caller.join();
    vubench::ChildTiming t;
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    if (failed != 0 || calls == 0) {
        t.failure = "a call failed";
        return t;
    }
    t.cpu = (processSeconds() - cpuStart) / static_cast<double>(calls);
    t.wall = wall / static_cast<double>(calls);
    return t;
}

// The close row: "<median seconds> <largest seconds>", or "error ...".
std::string closeBesideReaders(const Exports& x, int readers) {
    std::vector<double> times;
    for (int round = 0; round < kCloses; ++round) {
        ViSession vi = VI_NULL;
        if (x.initWithOptions(const_cast<ViRsrc>("PXI1Slot7"), VI_FALSE, VI_TRUE, kSimulated, &vi) < 0)
            return "error InitWithOptions failed";
        std::atomic<int> running{0};
        std::atomic<bool> closed{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < readers; ++t) {
            threads.emplace_back([&] {
                ++running;
                ViReal64 range = 0.0;
                // Until the close has made the handle invalid.
                while (x.getReal64(vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range) >= 0 || !closed) {
                }
            });
        }
        while (running < readers) std::this_thread::yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = std::chrono::steady_clock::now();
        const ViStatus status = x.close(vi);
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        closed = true;
        for (std::thread& thread : threads) thread.join();
        if (status < 0) return "error close failed: " + std::to_string(status);
    }
    char line[64];
    std::snprintf(line, sizeof line, "%.9g %.9g", vubench::median(times),
                  *std::max_element(times.begin(), times.end()));
    return line;
}

std::string measure(const std::string& request) {
    std::istringstream in(request);
    std::string path;
    int row = 0, threads = 0, cores = 0;
    if (!(in >> path >> row >> threads >> cores)) return "error bad request";
    if (!pinTo(cores)) return "error fewer cores than " + std::to_string(cores);
    void* const library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::string("error ") + dlerror();
    const Exports x(library);
    if (!x.missing.empty()) return "error unresolved: " + x.missing;
    if (row == kCloseBesideReaders) return closeBesideReaders(x, threads);
    ViSession vi[2] = {VI_NULL, VI_NULL};
    for (ViSession& session : vi) {
        if (x.initWithOptions(const_cast<ViRsrc>("PXI1Slot7"), VI_FALSE, VI_TRUE, kSimulated, &session) < 0)
            return "error InitWithOptions failed";
    }
    const auto read = [&](ViSession session) {
        ViReal64 range = 0.0;
        return x.getReal64(session, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range);
    };
    vubench::ChildTiming t;
    switch (row) {
        case kRead:
            t = callTogether(threads, [&](int, long) { return read(vi[0]); });
            break;
        case kWriteRead:
            t = callTogether(threads, [&](int, long i) {
                const ViStatus written = x.setReal64(vi[0], "0", VUSCOPE_ATTR_VERTICAL_RANGE, i % 2 == 0 ? 1.0 : 2.0);
                return written < 0 ? written : read(vi[0]);
            });
            break;
        case kReadTwoSessions:
            t = callTogether(threads, [&](int, long i) { return read(vi[i % 2]); });
            break;
        default:
            t.failure = "no such row";
    }
    for (ViSession session : vi) x.close(session);
    return t.report();
}

[[gnu::constructor]] void sharedSessionChild() {
    const char* const request = std::getenv(kRequestVariable);
    if (request == nullptr) return;
    alarm(vubench::kChildAlarmSeconds);
    vubench::endChildWithReport(measure(request));
}

// ---- The rows ----

std::string requestOf(const benchmark::State& state) {
    return std::to_string(state.range(0)) + " " + std::to_string(state.range(1)) + " " +
           std::to_string(state.range(2));
}

void BM_SharedSessionCalls(benchmark::State& state) {
    vubench::sideBySide(state, kRequestVariable, requestOf(state));
}

void BM_SharedSessionClose(benchmark::State& state) {
    const std::vector<vubench::DriverBuild> builds = vubench::driverBuilds();
    std::vector<std::vector<double>> medians(builds.size()), largest(builds.size());
    size_t turn = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < builds.size(); ++i) {
            const size_t b = (turn + i) % builds.size();
            std::string report, failure;
            if (!vubench::runOnBuild(builds[b], kRequestVariable, requestOf(state), report, failure)) {
                state.SkipWithError(failure.c_str());
                return;
            }
            double median = 0.0, most = 0.0;
            if (std::sscanf(report.c_str(), "%lf %lf", &median, &most) != 2) {
                state.SkipWithError((builds[b].name + ": " + report).c_str());
                return;
            }
            medians[b].push_back(median);
            largest[b].push_back(most);
            if (b == 0) state.SetIterationTime(median);
        }
        ++turn;
    }
    for (size_t b = 0; b < builds.size(); ++b) {
        const std::string& name = builds[b].name;
        state.counters[name + "_close_median_ms"] = vubench::median(medians[b]) * 1e3;
        state.counters[name + "_close_max_ms"] = vubench::median(largest[b]) * 1e3;
        if (b == 0) continue;
        state.counters["close_median_x_" + name] = vubench::median(medians[0]) / vubench::median(medians[b]);
        state.counters["close_max_x_" + name] = vubench::median(largest[0]) / vubench::median(largest[b]);
    }
}

void callRows(benchmark::internal::Benchmark* b) {
    b->ArgNames({"row", "threads", "cores"});
    for (int cores : {1, 2}) {
        for (int threads : {1, 2, 4, 8}) b->Args({kRead, threads, cores});
        b->Args({kWriteRead, 4, cores});
        b->Args({kReadTwoSessions, 1, cores});
    }
}

void closeRows(benchmark::internal::Benchmark* b) {
    b->ArgNames({"row", "threads", "cores"});
    for (int cores : {1, 2}) b->Args({kCloseBesideReaders, 8, cores});
}

BENCHMARK(BM_SharedSessionCalls)->Apply(callRows)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SharedSessionClose)->Apply(closeRows)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
