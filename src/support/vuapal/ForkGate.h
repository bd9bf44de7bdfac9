// A library's fork gate: every exported function of the library passes it for
// its whole duration, beside every other call, and the library's fork
// handlers hold it across a fork (first of the library's locks), so that a
// fork finds no thread inside the library, whatever lock the library or the
// runtime below it takes on the library's behalf.
//   - A thread already inside passes again by its own count.
//   - A thread that holds the gate for a fork (callerHoldsForFork: from the
//     library's prepare handler until its parent or child handler ran)
//     passes it by its count too: the library's own steps in its fork
//     handlers do. An exported function called then (a fork handler of the
//     program or of another library, registered before the library was
//     loaded) is refused at its entry instead, before the gate and any lock:
//     the thread holds every lock of the library's fork order for the fork,
//     and the platform libraries' handlers hold theirs.
//   - Passers are preferred: a fork that waits keeps no passer out (a thread
//     coming back after a wait, a passer another passer waits for); only a
//     fork that holds the gate, once no thread is inside, does.
//   - A thread steps outside (every pass of its own at once) only while it
//     blocks, and only when it holds no other lock of its library's fork
//     order; it comes back with the same passes.
// Each thread marks itself inside in a record of its own, which the forking
// thread reads: a pass writes no line that another thread's pass writes.
// The support runtime is compiled into each library: each library has its
// own gate (libraryForkGate), and its own count of passes per thread.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "support/vuapal/ForkOrderHolding.h"

// A watcher's seam: a program may define this function (a lock watcher
// preloaded into a test program); each gate then tells it, with the gate's
// address, of every entry of a thread (not a pass by its count) and every
// exit, a step outside and a coming back among them, and of a fork's hold
// and release (ForkGateEvent). Unresolved, it is null and costs a test.
extern "C" __attribute__((weak, visibility("default"))) void vu_fork_gate_watch(const void* gate,
                                                                                int event);

namespace nVUAPAL000 {

enum ForkGateEvent : int {
    kForkGateEntered = 0,
    kForkGateLeft = 1,
    kForkGateHeldForFork = 2,
    kForkGateReleasedAfterFork = 3,
};

// A thread's record in its library's gate, from its first pass until it ends.
struct ForkGatePasser {
    std::atomic<int> inside{0};
    ForkGatePasser* previous = nullptr;
    ForkGatePasser* next = nullptr;
};

// The calling thread's passes of its library's gate, whether it holds the
// gate for a fork, and its record (ForkGate.cpp).
extern constinit thread_local int forkGatePasses __attribute__((tls_model("initial-exec")));
// Whether a fork makes every thread of the process fence before it looks at
// the passers (the system's process-wide barrier, registered as the library
// loads); set before any export can be called, never changed after.
extern bool forkGateFencedByFork;
extern constinit thread_local bool forkGateHeldForFork __attribute__((tls_model("initial-exec")));
extern constinit thread_local ForkGatePasser* forkGatePasser
    __attribute__((tls_model("initial-exec")));

class ForkGate {
  public:
    constexpr ForkGate() noexcept = default;
    ForkGate(const ForkGate&) = delete;
    ForkGate& operator=(const ForkGate&) = delete;

    void pass() noexcept {
        if (forkGatePasses != 0) {
            ++forkGatePasses;
            return;
        }
        forkGatePasses = 1;
        enter();
        countForkOrderLockTaken();
        watch(kForkGateEntered);
        if (void (*hook)() = entryHook_.load(std::memory_order_acquire)) hook();
    }
    void leave() noexcept {
        if (--forkGatePasses != 0) return;
        watch(kForkGateLeft);
        countForkOrderLockReleased();
        exit();
    }
    // Whether the calling thread is inside (or holds the gate for a fork).
    static bool inside() noexcept { return forkGatePasses != 0; }
    // Whether the calling thread holds the gate for a fork, from the
    // library's prepare handler until its parent or child handler ran
    // (whether it closed the gate or forked from inside): each exported
    // function of the library refuses the call at its entry.
    static bool callerHoldsForFork() noexcept { return forkGatePasses >= kForkHold; }

    // Leaves the gate with every pass of the calling thread, when it is
    // inside and holds no other lock of the fork order; returns the passes
    // to come back with (0: the thread stays where it is).
    int stepOutside() noexcept {
        const int passes = forkGatePasses;
        if (passes == 0 || passes >= kForkHold || forkOrderLocksHeld() != 1) return 0;
        forkGatePasses = 0;
        watch(kForkGateLeft);
        countForkOrderLockReleased();
        exit();
        return passes;
    }
    void comeBack(int passes) noexcept {
        if (passes == 0) return;
        forkGatePasses = passes;
        enter();
        countForkOrderLockTaken();
        watch(kForkGateEntered);
    }

    // The fork handlers' part. The forking thread waits until no thread is
    // inside and holds the gate across the fork. A forking thread already
    // inside the gate (a callback that forks) cannot wait for itself: it
    // keeps its passes, and the fork waits for no other passer.
    void holdForFork() noexcept;
    void releaseAfterFork() noexcept;
    // The child's only thread is the forking one: the gate is made afresh,
    // with that thread inside where it was.
    void renewInChild() noexcept;

    // A test seam: called by each thread that has just entered (not one
    // passing again by its count, nor one coming back after a wait), none
    // when null.
    void setEntryHook(void (*hook)()) noexcept { entryHook_.store(hook, std::memory_order_release); }

    // Made as the library loads (ForkGate.cpp): drops a thread's record when
    // the thread ends.
    static void forgetPasser(void* passer) noexcept;

  private:
    // Far above any depth of nested passes.
    static constexpr int kForkHold = 1 << 24;
    enum State : int { kOpen, kForkWaits, kForkHolds };

    void watch(ForkGateEvent event) const noexcept {
        if (vu_fork_gate_watch != nullptr) vu_fork_gate_watch(this, event);
    }

    // A passer marks itself, then looks at the state; the fork sets the
    // state, then looks at the marks. Where the fork makes every thread of
    // the process fence before it looks (forkGateFencedByFork), the passer's
    // own mark and look are plain: no locked instruction on every pass.
    void enter() noexcept {
        if (ForkGatePasser* me = forkGatePasser) {
            if (forkGateFencedByFork) {
                me->inside.store(1, std::memory_order_relaxed);
                std::atomic_signal_fence(std::memory_order_seq_cst);
                if (state_.load(std::memory_order_relaxed) != kForkHolds) return;
            } else {
                me->inside.store(1, std::memory_order_seq_cst);
                if (state_.load(std::memory_order_seq_cst) != kForkHolds) return;
            }
        }
        enterSlowly();
    }
    void exit() noexcept {
        if (forkGateFencedByFork) {
            forkGatePasser->inside.store(0, std::memory_order_release);
            std::atomic_signal_fence(std::memory_order_seq_cst);
            if (state_.load(std::memory_order_relaxed) != kOpen) passerLeft();
        } else {
            forkGatePasser->inside.store(0, std::memory_order_seq_cst);
            if (state_.load(std::memory_order_seq_cst) != kOpen) passerLeft();
        }
    }
    void enterSlowly() noexcept;
    ForkGatePasser* enlist() noexcept;
    void passerLeft() noexcept;
    void waitWhileForkHolds() noexcept;
    void reopen() noexcept;
    bool noneInside() const noexcept;

    std::atomic<int> state_{kOpen};
    // Bumped by a passer leaving while a fork waits, and by a fork letting
    // passers in again (futex words).
    std::atomic<uint32_t> left_{0};
    std::atomic<uint32_t> reopened_{0};
    // One fork at a time; the records' list (held by the fork across it).
    pthread_mutex_t forks_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_mutex_t list_ = PTHREAD_MUTEX_INITIALIZER;
    ForkGatePasser* first_ = nullptr;
    std::atomic<void (*)()> entryHook_{nullptr};
};

// The gate of the library this code is compiled into.
extern ForkGate libraryForkGate;

// Inside the library's gate for its lifetime.
class ForkGatePass {
  public:
    ForkGatePass() noexcept { libraryForkGate.pass(); }
    ~ForkGatePass() { libraryForkGate.leave(); }
    ForkGatePass(const ForkGatePass&) = delete;
    ForkGatePass& operator=(const ForkGatePass&) = delete;
};

// Outside the library's gate for its lifetime (see stepOutside): around a
// blocking wait.
class OutsideForkGate {
  public:
    OutsideForkGate() noexcept : passes_(libraryForkGate.stepOutside()) {}
    ~OutsideForkGate() { libraryForkGate.comeBack(passes_); }
    OutsideForkGate(const OutsideForkGate&) = delete;
    OutsideForkGate& operator=(const OutsideForkGate&) = delete;
    // Whether the thread did step outside.
    bool stepped() const noexcept { return passes_ != 0; }

  private:
    int passes_;
};

}  // namespace nVUAPAL000
