// A library's fork gate: every exported function of the library passes it for
// its whole duration, shared with every other call, and the library's fork
// handlers hold it alone across a fork (first of the library's locks), so
// that a fork finds no thread inside the library, whatever lock the library
// or the runtime below it takes on the library's behalf.
//   - A thread already inside passes again by its own count, without touching
//     the lock (an export reached from another export, a callback).
//   - A thread that holds the gate for a fork (a fork handler of another
//     library calling an export) passes it without taking it.
//   - Passers are preferred: a thread coming back into the gate after a wait
//     is never kept out by a fork that waits for another passer.
//   - A thread steps outside (every pass of its own at once) only while it
//     blocks, and only when it holds no other lock of its library's fork
//     order; it comes back with the same passes.
// The support runtime is compiled into each library: each library has its
// own gate (libraryForkGate), and its own count of passes per thread.
#pragma once

#include "support/vuapal/ForkHeldLock.h"
#include "support/vuapal/ForkOrderHolding.h"

namespace nVUAPAL000 {

// The calling thread's passes of its library's gate, and whether it holds
// the gate for a fork (ForkGate.cpp).
extern constinit thread_local int forkGatePasses __attribute__((tls_model("initial-exec")));
extern constinit thread_local bool forkGateHeldForFork __attribute__((tls_model("initial-exec")));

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
        forkGatePasses = 1;  // inside already for the entry hook
        lock_.enterShared();
    }
    void leave() noexcept {
        if (--forkGatePasses == 0) lock_.leave();
    }
    // Whether the calling thread is inside (or holds the gate for a fork).
    static bool inside() noexcept { return forkGatePasses != 0; }

    // Leaves the gate with every pass of the calling thread, when it is
    // inside and holds no other lock of the fork order; returns the passes
    // to come back with (0: the thread stays where it is).
    int stepOutside() noexcept {
        const int passes = forkGatePasses;
        if (passes == 0 || passes >= kForkHold || forkOrderLocksHeld() != 1) return 0;
        forkGatePasses = 0;
        lock_.leave();
        return passes;
    }
    void comeBack(int passes) noexcept {
        if (passes == 0) return;
        forkGatePasses = passes;
        lock_.enterSharedAgain();
    }

    // The fork handlers' part. A forking thread already inside the gate (a
    // callback that forks) cannot wait for itself: it keeps the gate as it
    // holds it, and the fork waits for no other passer.
    void holdForFork() noexcept {
        forkGateHeldForFork = forkGatePasses == 0;
        if (forkGateHeldForFork) lock_.holdForFork();
        forkGatePasses += kForkHold;
    }
    void releaseAfterFork() noexcept {
        forkGatePasses -= kForkHold;
        if (forkGateHeldForFork) lock_.releaseAfterFork();
        forkGateHeldForFork = false;
    }
    // The child's only thread is the forking one: the gate is made afresh,
    // entered again for the passes that thread had.
    void renewInChild() noexcept {
        forkGatePasses -= kForkHold;
        forkGateHeldForFork = false;
        lock_.renewInChild();
        if (forkGatePasses != 0) lock_.reenterSharedInChild();
    }

    // A test seam: called by each thread that has just entered (not one
    // passing again by its count, nor one coming back after a wait), none
    // when null.
    void setEntryHook(void (*hook)()) noexcept { lock_.setEntryHook(hook); }

  private:
    // Far above any depth of nested passes.
    static constexpr int kForkHold = 1 << 24;

    ForkHeldLock lock_;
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
