// Threads sharing one simulated driver session, each reading the vertical
// range of channel "0" (vuDavuv3710_GetAttributeViReal64) again and again
// through the driver library's exports, as a user's threads do; the engine
// stand-in's session lock is what they meet. Rows for 1, 2 and 4 threads:
// - ns/read: wall time per read, all threads' reads together;
// - waits/read: voluntary context switches (getrusage, per thread) per
//   read, the reads that slept for a wake-up.
// The FormerLock rows are the same-run baseline: each read inside a copy of
// the session lock as it was at commit 3f79ce9 (a contended release freed
// the lock and woke every waiter; no spinning, no hand-over), so that only
// one thread at a time reaches the engine's lock, which then never waits.
// Run it pinned to one core (taskset -c 0) and to four (taskset -c 0-3).
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "BoundExports.h"
#include "vuDavuv3710.h"
#include "vuscope3710Attributes.h"

namespace {

// ---- The baseline: the session lock of commit 3f79ce9, unchanged but for names ----

namespace former {

alignas(8) thread_local char threadTokenSite = 0;
inline std::uintptr_t currentThreadToken() noexcept {
    return reinterpret_cast<std::uintptr_t>(&threadTokenSite);
}

class FormerSessionLock {
  public:
    bool lock() {
        const std::uintptr_t self = currentThreadToken();
        if (holder() == self) {
            ++depth_;
            return true;
        }
        return lockFirst(self);
    }
    bool unlock() {
        const std::uintptr_t self = currentThreadToken();
        if (holder() != self || depth_ == 0) return false;
        if (--depth_ > 0) return true;
        release(self);
        return true;
    }

  private:
    static constexpr std::uintptr_t kWaited = 1;

    std::uintptr_t holder() const noexcept {
        return state_.load(std::memory_order_relaxed) & ~kWaited;
    }
    bool lockFirst(std::uintptr_t self) {
        if (closed_.load(std::memory_order_acquire)) return false;
        std::uintptr_t free = 0;
        if (state_.compare_exchange_strong(free, self, std::memory_order_acquire,
                                           std::memory_order_relaxed)) {
            depth_ = 1;
            return true;
        }
        return lockSlow(self);
    }
    bool lockSlow(std::uintptr_t self) {
        std::unique_lock guard(mutex_);
        ++waiters_;
        while (!closed_.load(std::memory_order_relaxed)) {
            std::uintptr_t seen = state_.load(std::memory_order_relaxed);
            if (seen == 0) {
                const std::uintptr_t taken = self | (waiters_ > 1 ? kWaited : 0);
                if (state_.compare_exchange_strong(seen, taken, std::memory_order_acquire,
                                                   std::memory_order_relaxed)) {
                    --waiters_;
                    depth_ = 1;
                    return true;
                }
                continue;
            }
            if ((seen & kWaited) == 0 &&
                !state_.compare_exchange_strong(seen, seen | kWaited, std::memory_order_relaxed))
                continue;
            released_.wait(guard);
        }
        --waiters_;
        return false;
    }
    void release(std::uintptr_t self) {
        std::uintptr_t held = self;
        if (state_.compare_exchange_strong(held, 0, std::memory_order_release,
                                           std::memory_order_relaxed))
            return;
        {
            std::lock_guard guard(mutex_);
            state_.store(0, std::memory_order_release);
        }
        released_.notify_all();
    }

    std::atomic<std::uintptr_t> state_{0};
    unsigned depth_ = 0;
    std::atomic<bool> closed_{false};
    std::mutex mutex_;
    std::condition_variable released_;
    unsigned waiters_ = 0;
};

}  // namespace former

// ---- The shared session ----

struct Exports : BoundExports {
    explicit Exports(void* library) {
        bind(library, initWithOptions, "vuDavuv3710_InitWithOptions");
        bind(library, getReal64, "vuDavuv3710_GetAttributeViReal64");
    }
    decltype(&vuDavuv3710_InitWithOptions) initWithOptions = nullptr;
    decltype(&vuDavuv3710_GetAttributeViReal64) getReal64 = nullptr;
};

// The session every row's threads share, opened on first use and kept for
// the program, as a host keeps the driver it loaded; failure says why there
// is none.
struct SharedSession {
    SharedSession() {
        void* const library = dlopen(VUSCOPE3710_PATH, RTLD_NOW | RTLD_LOCAL);
        static const Exports exports(library);
        x = &exports;
        if (!exports.missing.empty()) {
            failure = "unresolved: " + exports.missing;
            return;
        }
        const ViStatus status =
            exports.initWithOptions(const_cast<ViRsrc>("PXI1Slot7"), VI_FALSE, VI_TRUE,
                                    "Simulate=1,DriverSetup=Model:3710;BoardType:PXIe", &vi);
        if (status < 0) failure = "InitWithOptions failed: " + std::to_string(status);
    }
    const Exports* x = nullptr;
    ViSession vi = VI_NULL;
    std::string failure;
};

const SharedSession& sharedSession() {
    static const SharedSession session;
    return session;
}

former::FormerSessionLock formerLock;

long voluntarySwitches() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

template <bool kFormerLock>
void readSharedSession(benchmark::State& state) {
    const SharedSession& session = sharedSession();
    if (!session.failure.empty()) {
        state.SkipWithError(session.failure.c_str());
        return;
    }
    const auto read = session.x->getReal64;
    ViReal64 range = 0.0;
    if (read(session.vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range) < 0) {
        state.SkipWithError("GetAttributeViReal64 failed");
        return;
    }
    int failed = 0;
    const long switches = voluntarySwitches();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if constexpr (kFormerLock) formerLock.lock();
        failed += read(session.vi, "0", VUSCOPE_ATTR_VERTICAL_RANGE, &range) < 0;
        if constexpr (kFormerLock) formerLock.unlock();
        benchmark::DoNotOptimize(range);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto reads = static_cast<double>(state.iterations());
    if (failed != 0) state.SkipWithError("a read failed");
    // Averaged over the threads: each thread's share of the wall time per read.
    state.counters["ns/read"] = benchmark::Counter(seconds * 1e9 / reads / state.threads(),
                                                   benchmark::Counter::kAvgThreads);
    state.counters["waits/read"] =
        benchmark::Counter(static_cast<double>(voluntarySwitches() - switches) / reads,
                           benchmark::Counter::kAvgThreads);
}

void BM_SharedSessionRead(benchmark::State& state) {
    readSharedSession<false>(state);
}
void BM_SharedSessionReadFormerLock(benchmark::State& state) {
    readSharedSession<true>(state);
}

BENCHMARK(BM_SharedSessionRead)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();
BENCHMARK(BM_SharedSessionReadFormerLock)->Threads(1)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace
