#include "support/vuapal/ForkGate.h"

#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <new>

#include "support/vuapal/Futex.h"
#include "support/vuapal/RenewHeldInChild.h"

namespace nVUAPAL000 {

constinit thread_local int forkGatePasses __attribute__((tls_model("initial-exec"))) = 0;
constinit thread_local bool forkGateHeldForFork __attribute__((tls_model("initial-exec"))) = false;
constinit thread_local ForkGatePasser* forkGatePasser __attribute__((tls_model("initial-exec"))) =
    nullptr;

constinit ForkGate libraryForkGate;
constinit bool forkGateFencedByFork = false;

namespace {

// Every wait is bounded: a wake-up missed in a race costs at most one step.
constexpr long kWaitStepNanoseconds = 2'000'000;

void futexWait(std::atomic<uint32_t>& word, uint32_t seen) noexcept {
    futexWaitFor(word, seen, kWaitStepNanoseconds);
}

// The key whose destructor drops a thread's record, made as the library
// loads (not at a first pass, which a fork could find making it).
struct PasserKey {
    pthread_key_t key{};
    bool made = false;
};
const PasserKey passerKey = [] {
    PasserKey k;
    k.made = pthread_key_create(&k.key, &ForkGate::forgetPasser) == 0;
    return k;
}();

// Registered as the library loads, before any thread can pass; a forked
// child keeps the registration, an exec'd program loads the library anew.
[[maybe_unused]] const bool fenceRegistered = [] {
    forkGateFencedByFork =
        syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
    return forkGateFencedByFork;
}();

// Makes every running thread of the process fence, so that a passer's mark
// made before is seen, and a passer's look made after sees the state set
// before. The registered process's fence does not fail; were it refused, the
// marks made before are seen once the processors have drained their stores,
// which a millisecond's sleep outlasts.
void fenceEveryThread() noexcept {
    if (!forkGateFencedByFork) return;
    if (syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
    const timespec drained{0, 1'000'000};
    nanosleep(&drained, nullptr);
}

}  // namespace

ForkGatePasser* ForkGate::enlist() noexcept {
    // Out of memory: the thread cannot be told apart from the others and
    // waits for no fork (it enters without a record) -- never reached in
    // practice; a record is a few words.
    ForkGatePasser* me = new (std::nothrow) ForkGatePasser();
    if (me == nullptr) return nullptr;
    pthread_mutex_lock(&list_);
    me->next = first_;
    if (first_ != nullptr) first_->previous = me;
    first_ = me;
    pthread_mutex_unlock(&list_);
    if (passerKey.made) pthread_setspecific(passerKey.key, me);
    forkGatePasser = me;
    return me;
}

void ForkGate::forgetPasser(void* passer) noexcept {
    ForkGate& gate = libraryForkGate;
    auto* me = static_cast<ForkGatePasser*>(passer);
    pthread_mutex_lock(&gate.list_);
    if (me->previous != nullptr)
        me->previous->next = me->next;
    else
        gate.first_ = me->next;
    if (me->next != nullptr) me->next->previous = me->previous;
    pthread_mutex_unlock(&gate.list_);
    // The thread may end inside (cancelled): a fork waits for it no more.
    if (gate.state_.load(std::memory_order_seq_cst) != kOpen) gate.passerLeft();
    forkGatePasser = nullptr;
    delete me;
}

// A thread's first pass, or a pass that met a fork holding the gate: the
// thread marks itself inside, and backs off while a fork holds the gate.
void ForkGate::enterSlowly() noexcept {
    ForkGatePasser* me = forkGatePasser;
    if (me == nullptr) me = enlist();
    if (me == nullptr) return;
    for (;;) {
        me->inside.store(1, std::memory_order_seq_cst);
        if (state_.load(std::memory_order_seq_cst) != kForkHolds) return;
        me->inside.store(0, std::memory_order_seq_cst);
        passerLeft();
        waitWhileForkHolds();
    }
}

void ForkGate::passerLeft() noexcept {
    left_.fetch_add(1, std::memory_order_release);
    futexWakeAll(left_);
}

void ForkGate::waitWhileForkHolds() noexcept {
    for (;;) {
        const uint32_t seen = reopened_.load(std::memory_order_acquire);
        if (state_.load(std::memory_order_seq_cst) != kForkHolds) return;
        futexWait(reopened_, seen);
    }
}

void ForkGate::reopen() noexcept {
    reopened_.fetch_add(1, std::memory_order_release);
    futexWakeAll(reopened_);
}

// With the list held.
bool ForkGate::noneInside() const noexcept {
    for (const ForkGatePasser* p = first_; p != nullptr; p = p->next)
        if (p->inside.load(std::memory_order_seq_cst) != 0) return false;
    return true;
}

// The fork first waits (passers still come in), and holds the gate only once
// it has seen no thread inside, and again none after it said so: a passer
// that came in between (it marks itself inside before it looks at the
// state) keeps the fork waiting. The records' list stays held across the
// fork, so that the child finds it whole.
void ForkGate::holdForFork() noexcept {
    forkGateHeldForFork = forkGatePasses == 0;
    if (forkGateHeldForFork) {
        pthread_mutex_lock(&forks_);
        state_.store(kForkWaits, std::memory_order_seq_cst);
        // A passer leaving from now on sees that the fork waits, and wakes it.
        fenceEveryThread();
        for (;;) {
            const uint32_t seen = left_.load(std::memory_order_acquire);
            pthread_mutex_lock(&list_);
            if (noneInside()) {
                state_.store(kForkHolds, std::memory_order_seq_cst);
                fenceEveryThread();
                if (noneInside()) break;
                state_.store(kForkWaits, std::memory_order_seq_cst);
                reopen();
            }
            pthread_mutex_unlock(&list_);
            futexWait(left_, seen);
        }
        watch(kForkGateHeldForFork);
    }
    forkGatePasses += kForkHold;
}

void ForkGate::releaseAfterFork() noexcept {
    forkGatePasses -= kForkHold;
    if (!forkGateHeldForFork) return;
    watch(kForkGateReleasedAfterFork);
    forkGateHeldForFork = false;
    state_.store(kOpen, std::memory_order_seq_cst);
    pthread_mutex_unlock(&list_);
    reopen();
    pthread_mutex_unlock(&forks_);
}

// The records of the parent's other threads stay listed (the child never
// frees what their threads own), none of them inside. A fork that held the
// gate held both mutexes itself; beside one made from inside the gate,
// another thread may have held either (a fork of its own, its first pass).
void ForkGate::renewInChild() noexcept {
    forkGatePasses -= kForkHold;
    if (forkGateHeldForFork) {
        watch(kForkGateReleasedAfterFork);
        renewHeldInChild(list_);
        renewHeldInChild(forks_);
    } else {
        new (&list_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
        new (&forks_) pthread_mutex_t(PTHREAD_MUTEX_INITIALIZER);
    }
    forkGateHeldForFork = false;
    for (ForkGatePasser* p = first_; p != nullptr; p = p->next)
        if (p != forkGatePasser) p->inside.store(0, std::memory_order_relaxed);
    left_.store(0, std::memory_order_relaxed);
    reopened_.store(0, std::memory_order_relaxed);
    state_.store(kOpen, std::memory_order_seq_cst);
}

}  // namespace nVUAPAL000
