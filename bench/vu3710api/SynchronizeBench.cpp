// A synchronisation run of several real-device sessions, each on its own
// board model, by the sync-library stand-in through the sessions' callback
// records, for 2 and 4 devices: the steady state (wall time of a run after
// warm-up runs, bus transactions per device, against the same run's master
// alone) and, in rows of their own, the first run of a process (a child
// process that loads the stand-ins, opens the sessions and runs once).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "SecondsPerCall.h"
#include "quorin_wrapper/QUORINClientFunctionsInitializerImpl.h"
#include "rocout/session/RoCoSession.h"
#include "support/status/Status.h"
#include "vu3710API.h"
#include "vu3710api/vuUmbraCalData/CanonicalCalRecords.h"
#include "vu3710u_testcontrol.h"
#include "vufpgamodel/Board.h"
#include "vufpgamodel/WorldTime.h"
#include "vuquorin_standin.h"
#include "vusdo/lockStep/clientLockController.h"
#include "vuumbraconfig/ModelKinds.h"

#if defined(VU_BENCH_QUORIN_LIBRARY) && defined(VU_BENCH_IVI_LOCK_LIBRARY) && \
    defined(VU_BENCH_ROUTE_LIBRARY)

namespace {

// Measures a master-led synchronisation across several open sessions, once as the first run of a
// forked child and once after warm-up in this process. StandIns loads the libraries and resolves
// their entry points; Devices then resets the board models, opens and commits one session per
// board, and starts runs through those entry points. The boards and the test control are
// process-wide state, so Devices resets them both when it is built and when it goes. A StandIns
// must be declared before the Devices that uses it, so that the sessions close while the libraries
// are still loaded.
constexpr int32_t kProductCode = static_cast<int32_t>(vuumbraconfig::kProductCodeUmbra1GSps);
constexpr size_t kMostDevices = 4;
constexpr std::array<const char*, kMostDevices> kResources{"RIO0", "RIO1", "RIO2", "RIO3"};
// Parallel to kResources: index k names one device in both arrays and index 0 is the master. A
// device count above kMostDevices would index past them.
constexpr std::array<uint32_t, kMostDevices> kKeys{3, 5, 7, 9};
constexpr int32_t kMasterSession = 8634;

struct OwnedStatus : vuerr::Status {
    // Releases on every way out of a scope, so the early returns in open() need no cleanup of
    // their own.
    ~OwnedStatus() { release(); }
};

// The stand-ins the sessions load by name, chosen and held for the run.
class StandIns {
  public:
    // When either library fails to load, the constructor returns with the function pointers still
    // null and no override set, which available() reports. RTLD_GLOBAL offers the library's
    // symbols to libraries loaded after it.
    StandIns() {
        route_ = dlopen(VU_BENCH_ROUTE_LIBRARY, RTLD_NOW);
        quorin_ = dlopen(VU_BENCH_QUORIN_LIBRARY, RTLD_NOW | RTLD_GLOBAL);
        if (route_ == nullptr || quorin_ == nullptr) return;
        bind(routeReset, route_, "vurocoapitest_reset");
        bind(reset, quorin_, "vuquorin_standin_reset");
        bind(synchronize, quorin_, "vuquorin_standin_synchronize");
        bind(setAttributeUInt32, quorin_, "vuquorin_standin_setAttributeUInt32");
        rocout::RoCoSession::setLibraryForTesting(VU_BENCH_ROUTE_LIBRARY);
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(
            VU_BENCH_QUORIN_LIBRARY);
        vusdo::lockStep::setIviLibraryForTesting(VU_BENCH_IVI_LOCK_LIBRARY);
    }
    // Undoes the constructor from the end backwards: the library overrides are withdrawn before
    // the handles are closed. A handle that never opened is null and is skipped.
    ~StandIns() {
        vusdo::lockStep::releaseIviLibraryAtExit(&vusdo::lockStep::clientLockOnce());
        vusdo::lockStep::setIviLibraryForTesting(nullptr);
        quorin_wrapper::QUORINClientFunctionsInitializerImpl::setLibraryForTesting(nullptr);
        rocout::RoCoSession::setLibraryForTesting(nullptr);
        if (quorin_ != nullptr) dlclose(quorin_);
        if (route_ != nullptr) dlclose(route_);
    }
    // Covers the four resolved functions only; the lock library is passed on by path and is not
    // checked here.
    bool available() const {
        return routeReset != nullptr && reset != nullptr && synchronize != nullptr &&
               setAttributeUInt32 != nullptr;
    }

    void (*routeReset)() = nullptr;
    // Taking the types from the header keeps these pointers in step with the declarations. dlsym
    // checks no signature, so routeReset, written out by hand, must be kept matching.
    decltype(&vuquorin_standin_reset) reset = nullptr;
    decltype(&vuquorin_standin_synchronize) synchronize = nullptr;
    decltype(&vuquorin_standin_setAttributeUInt32) setAttributeUInt32 = nullptr;

  private:
    template <typename Function>
    static void bind(Function& function, void* library, const char* name) {
        // A missing name yields null, which later makes available() false.
        function = reinterpret_cast<Function>(dlsym(library, name));
    }

    void* route_ = nullptr;
    void* quorin_ = nullptr;
};

// Devices open on their boards, committed on the PXI reference, the first
// the timing master; their boards' clocks start apart.
class Devices {
  public:
    // Stops at the first device that fails and leaves the reason in error_; an empty error_ means
    // that all count_ devices are committed. Callers must check it before a run.
    Devices(StandIns& standIns, size_t count) : standIns_(standIns), count_(count) {
        vufpgamodel::Board::resetAll();
        vu3710utest_reset();
        standIns_.routeReset();
        standIns_.reset();
        auto self = vutest::cal::canonicalSelfRecord();
        self.tdcCalibration = {0.0, 0.0025};
        self.phaseCalibration = {2048.0, 2e12};
        const auto bytes = vutest::cal::selfBlob(self);
        // The calibration area is filled before any session opens.
        vu3710utest_setArea(VU3710U_SELF, bytes.data(), static_cast<uint32_t>(bytes.size()));
        for (size_t k = 0; k < count_; ++k) {
            vufpgamodel::BoardTiming& timing = board(k).timing();
            // Device 0 starts at zero on both clocks. Device 3, for example, starts 33.9 ns late
            // on the trigger clock and 0.9 ns late on the sample clock.
            timing.triggerClockStart = vufpgamodel::nanoseconds(11.3 * static_cast<double>(k));
            timing.sampleClockStart = vufpgamodel::nanoseconds(0.3 * static_cast<double>(k));
            if (!open(k)) {
                error_ = "device " + std::string(kResources[k]) + " did not open and commit";
                return;
            }
        }
    }
    ~Devices() {
        // After a failed constructor the devices never reached still have handle 0 and are passed
        // over.
        for (unsigned long handle : handles_) {
            if (handle != 0) vu3710API_CloseSession(handle, nullptr);
        }
        vufpgamodel::Board::resetAll();
        vu3710utest_reset();
    }
    const std::string& error() const { return error_; }
    static vufpgamodel::Board& board(size_t k) {
        return vufpgamodel::Board::forResource(kResources[k]);
    }

    // One run; false when it failed.
    bool synchronize() {
        OwnedStatus status;
        // The master's key goes separately from the others: with two devices the list is {5}, with
        // four it is {5, 7, 9}.
        standIns_.synchronize(kKeys[0], kKeys.data() + 1, count_ - 1, &status);
        return status.code >= 0;
    }
    // Bus transactions of every board during call, per device.
    template <typename Call>
    double transactionsPerDevice(Call&& call) {
        // Clearing first drops what opening or earlier runs recorded. If two boards then record
        // 120 and 80 accesses, the result is 100.
        for (size_t k = 0; k < count_; ++k) board(k).bus().clearRecords();
        call();
        size_t total = 0;
        for (size_t k = 0; k < count_; ++k) {
            total += board(k).bus().accesses().size();
            board(k).bus().clearRecords();
        }
        return static_cast<double>(total) / static_cast<double>(count_);
    }

  private:
    // The key given to the session here is the one the attribute call below uses to find it, so
    // both must come from kKeys[k].
    bool open(size_t k) {
        if (vu3710API_OpenSession("PXI1Slot2", kResources[k], "Dev1", "umbra.lvbitx", false,
                                  kProductCode, &handles_[k], static_cast<int32_t>(kKeys[k]),
                                  nullptr) != 0) {
            return false;
        }
        for (const char* channel : {"0", "1"}) {
            vu3710API_SetAttributeBoolean(handles_[k], channel, VUSCOPE_ATTR_CHANNEL_ENABLED, true,
                                          nullptr);
        }
        vu3710API_SetAttributeInt64(handles_[k], nullptr, VUSCOPE_ATTR_HORZ_MIN_NUM_PTS, 200,
                                    nullptr);
        if (vu3710API_SetAttributeString(handles_[k], nullptr, VUSCOPE_ATTR_INPUT_CLOCK_SOURCE,
                                         "VAL_PXI_CLK", nullptr) != 0) {
            return false;
        }
        OwnedStatus status;
        // Every device, the master included, is given the key of device 0 as its master.
        standIns_.setAttributeUInt32(kKeys[k], "", kMasterSession, kKeys[0], &status);
        // The commit is attempted only once the attribute has been accepted.
        return status.code >= 0 && vu3710API_Commit(handles_[k], nullptr) == 0;
    }

    StandIns& standIns_;
    size_t count_;
    std::array<unsigned long, kMostDevices> handles_{};
    std::string error_;
};

// Runs before the steady state is timed: the first runs on new sessions and
// boards grow the process's memory and fill its caches.
constexpr int kWarmUpRuns = 100;

// Outcome of the first run of a child process, in nanoseconds; negative when
// the stand-ins did not load (-1), the devices did not open (-2) or the run
// failed (-3).
int64_t firstRunOfProcess(size_t count) {
    StandIns standIns;
    if (!standIns.available()) return -1;
    Devices devices(standIns, count);
    if (!devices.error().empty()) return -2;
    // Loading and opening are already done, so the clock covers the synchronisation alone.
    const auto start = std::chrono::steady_clock::now();
    const bool ok = devices.synchronize();
    const auto elapsed = std::chrono::steady_clock::now() - start;
    if (!ok) return -3;
    return std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
}

void BM_SynchronizeFirstRunOfProcess(benchmark::State& state) {
    const auto count = static_cast<size_t>(state.range(0));
    // Each iteration forks a new child, because a second run in the same child would no longer be
    // a first one.
    for (auto _ : state) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(pipeEnds[0]);
            const int64_t outcome = firstRunOfProcess(count);
            const bool written = write(pipeEnds[1], &outcome, sizeof outcome) == sizeof outcome;
            // _exit skips the exit handlers and stdio buffers inherited from the parent, which
            // would otherwise run or be flushed twice.
            _exit(written ? 0 : 1);
        }
        // With the parent's write end closed, a child that dies without writing makes the read
        // below return end of file instead of blocking.
        close(pipeEnds[1]);
        // Stays -4 when fork fails or nothing arrives, which selects the last message below.
        int64_t outcome = -4;
        const bool read = child > 0 && ::read(pipeEnds[0], &outcome, sizeof outcome) == sizeof outcome;
        close(pipeEnds[0]);
        int exitStatus = 0;
        // Reaps the child so that no zombie remains; success is judged by the pipe's value, not by
        // the exit status.
        if (child > 0) waitpid(child, &exitStatus, 0);
        if (!read || outcome < 0) {
            state.SkipWithError(outcome == -1   ? "the stand-ins did not load"
                                : outcome == -2 ? "the devices did not open and commit"
                                : outcome == -3 ? "the run failed"
                                                : "the child process gave no result");
            return;
        }
        // Manual time is in seconds: an outcome of 2500000 ns is stored as 0.0025 and shown as 2.5
        // ms.
        state.SetIterationTime(static_cast<double>(outcome) * 1e-9);
    }
    state.counters["devices"] = static_cast<double>(count);
}
// Before any run of this process, so that the children start as a new process does.
BENCHMARK(BM_SynchronizeFirstRunOfProcess)
    ->Arg(2)
    ->Arg(4)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_Synchronize(benchmark::State& state) {
    StandIns standIns;
    if (!standIns.available()) {
        state.SkipWithError("the stand-ins did not load");
        return;
    }
    const auto count = static_cast<size_t>(state.range(0));
    Devices devices(standIns, count);
    if (!devices.error().empty()) {
        state.SkipWithError(devices.error().c_str());
        return;
    }
    bool ok = true;
    // Counts the first run after opening, ahead of the warm-up and outside the timed loop. A
    // failure reaches ok through the lambda and skips the warm-up.
    const double transactions = devices.transactionsPerDevice([&] { ok = devices.synchronize(); });
    for (int run = 0; ok && run < kWarmUpRuns; ++run) {
        ok = devices.synchronize();
        // The boards record accesses on every run, so without this the records would pile up.
        for (size_t k = 0; k < count; ++k) Devices::board(k).bus().clearRecords();
    }
    if (!ok) {
        state.SkipWithError("the run failed");
        return;
    }
    for (auto _ : state) {
        if (!devices.synchronize()) {
            state.SkipWithError("the run failed");
            return;
        }
        // Keeps the clearing of records out of the measured time.
        state.PauseTiming();
        for (size_t k = 0; k < count; ++k) Devices::board(k).bus().clearRecords();
        state.ResumeTiming();
    }
    // Baseline, same run: the master alone through the same script.
    OwnedStatus status;
    const double alone = vubench::secondsPerCall([&] {
        // A null list of length 0 leaves the master as the only device in the run, while the other
        // sessions stay open.
        standIns.synchronize(kKeys[0], nullptr, 0, &status);
        Devices::board(0).bus().clearRecords();
    });
    state.counters["devices"] = static_cast<double>(count);
    state.counters["transactions_per_device"] = transactions;
    state.counters["master_alone_ms"] = alone * 1e3;
    // The rate divides iterations times alone by the elapsed time, and the inversion turns that
    // into time per run over alone. Ten runs in 60 ms with alone at 2 ms give 20/60, inverted to
    // 3.
    state.counters["run_vs_master_alone"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * alone,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// UseRealTime bases the iteration count and the inverted rate on wall time rather than CPU time,
// matching a run's cost as a caller sees it.
BENCHMARK(BM_Synchronize)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif
