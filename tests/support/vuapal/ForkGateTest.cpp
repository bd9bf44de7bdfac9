// The library's fork gate: a thread inside passes again by its own count, a
// fork waits for the threads inside and keeps no passer out while it waits,
// a thread steps outside only while it holds no other lock of the fork order
// and comes back with its passes, the thread holding the gate for a fork
// passes it by its count (the library's own steps in its fork handlers) and
// is told that it holds it (an export then refuses the call) until the
// parent's release or the child's renewal, and a thread that forks from
// inside keeps its passes in the child. The last case forks for real with the
// gate's steps registered as this program's fork handlers.
#include "support/vuapal/ForkGate.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/vuapal/ForkOrderHolding.h"
#include "testing/ScopedAlarm.h"

namespace vutest {
namespace forkgate {
namespace {

using nVUAPAL000::forkOrderLocksHeld;
using nVUAPAL000::ForkGate;
using nVUAPAL000::libraryForkGate;
using nVUAPAL000::OutsideForkGate;

void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::atomic<int> entries{0};

// Counts the entries into the gate (not the passes by count) for its scope.
class CountedEntries {
  public:
    CountedEntries() {
        entries = 0;
        libraryForkGate.setEntryHook([] { ++entries; });
    }
    ~CountedEntries() { libraryForkGate.setEntryHook(nullptr); }
    CountedEntries(const CountedEntries&) = delete;
    CountedEntries& operator=(const CountedEntries&) = delete;
};

// The forking thread's part, on a thread of its own: holds the gate for a
// fork (waiting for the threads inside), then lets it go.
class ForkingThread {
  public:
    ForkingThread()
        : thread_([this] {
              libraryForkGate.holdForFork();
              held_ = true;
              while (!release_) sleepMs(1);
              libraryForkGate.releaseAfterFork();
          }) {}
    ~ForkingThread() {
        release_ = true;
        thread_.join();
    }
    ForkingThread(const ForkingThread&) = delete;
    ForkingThread& operator=(const ForkingThread&) = delete;

    bool held() const { return held_; }
    // Waits until the gate is held for the fork.
    void waitUntilHeld() const {
        while (!held_) sleepMs(1);
    }

  private:
    std::atomic<bool> held_{false};
    std::atomic<bool> release_{false};
    std::thread thread_;
};

TEST(ForkGate, AThreadInsidePassesAgainByItsOwnCount) {
    const CountedEntries counted;
    for (int i = 0; i < 3; ++i) libraryForkGate.pass();
    EXPECT_EQ(entries.load(), 1);
    EXPECT_EQ(forkOrderLocksHeld(), 1);  // one lock of the order, however many passes
    EXPECT_TRUE(ForkGate::inside());
    for (int i = 0; i < 3; ++i) libraryForkGate.leave();
    EXPECT_FALSE(ForkGate::inside());
    EXPECT_EQ(forkOrderLocksHeld(), 0);
}

TEST(ForkGate, AForkWaitsForThePassersAndKeepsNoPasserOutWhileItWaits) {
    const ScopedAlarm alarm(30);
    libraryForkGate.pass();
    ForkingThread forking;
    sleepMs(50);  // the fork now waits for this thread
    EXPECT_FALSE(forking.held());
    std::atomic<bool> passed{false};
    std::thread([&] {
        libraryForkGate.pass();  // beside this thread, however long the fork has waited
        passed = true;
        libraryForkGate.leave();
    }).join();
    EXPECT_TRUE(passed);
    EXPECT_FALSE(forking.held());
    libraryForkGate.leave();
    forking.waitUntilHeld();
}

TEST(ForkGate, AThreadOutsideLetsTheForkThroughAndComesBackWithItsPasses) {
    const ScopedAlarm alarm(30);
    libraryForkGate.pass();
    libraryForkGate.pass();
    {
        const OutsideForkGate outside;
        EXPECT_TRUE(outside.stepped());
        EXPECT_FALSE(ForkGate::inside());
        EXPECT_EQ(forkOrderLocksHeld(), 0);
        const ForkingThread forking;
        forking.waitUntilHeld();  // no thread inside: the fork goes on
    }
    EXPECT_TRUE(ForkGate::inside());
    EXPECT_EQ(forkOrderLocksHeld(), 1);
    libraryForkGate.leave();
    EXPECT_TRUE(ForkGate::inside());
    libraryForkGate.leave();
    EXPECT_FALSE(ForkGate::inside());
}

TEST(ForkGate, AThreadComingBackWaitsForAForkThatHoldsTheGate) {
    const ScopedAlarm alarm(30);
    std::atomic<bool> outside{false};
    std::atomic<bool> back{false};
    std::atomic<bool> comeBack{false};
    std::thread waiter([&] {
        libraryForkGate.pass();
        {
            const OutsideForkGate out;
            outside = true;
            while (!comeBack) sleepMs(1);
        }
        back = true;
        libraryForkGate.leave();
    });
    while (!outside) sleepMs(1);
    {
        const ForkingThread forking;
        forking.waitUntilHeld();
        comeBack = true;
        sleepMs(50);
        EXPECT_FALSE(back);  // kept out while the fork holds the gate
    }
    waiter.join();
    EXPECT_TRUE(back);
}

TEST(ForkGate, AThreadHoldingAnotherLockOfTheOrderStaysInside) {
    libraryForkGate.pass();
    nVUAPAL000::countForkOrderLockTaken();
    {
        const OutsideForkGate outside;
        EXPECT_FALSE(outside.stepped());
        EXPECT_TRUE(ForkGate::inside());
    }
    nVUAPAL000::countForkOrderLockReleased();
    libraryForkGate.leave();
    EXPECT_FALSE(ForkGate::inside());
    const OutsideForkGate outsideWithoutPass;  // not inside at all: nothing to leave
    EXPECT_FALSE(outsideWithoutPass.stepped());
}

TEST(ForkGate, TheForkHoldersPassLeavesTheForksHoldInPlace) {
    const ScopedAlarm alarm(30);
    libraryForkGate.holdForFork();
    libraryForkGate.pass();  // the library's own step in its fork handler
    EXPECT_TRUE(ForkGate::inside());
    libraryForkGate.leave();
    std::atomic<bool> passed{false};
    std::thread passer([&] {
        libraryForkGate.pass();
        passed = true;
        libraryForkGate.leave();
    });
    sleepMs(50);
    EXPECT_FALSE(passed);  // the fork still holds the gate
    libraryForkGate.releaseAfterFork();
    passer.join();
    EXPECT_TRUE(passed);
    EXPECT_FALSE(ForkGate::inside());
}

// What an export's refusal looks at: whether the calling thread holds the
// gate for a fork, from the prepare handler's hold until the parent's release
// or the child's renewal, whether it closed the gate or forked from inside,
// and through the library's own passes by count meanwhile; another thread
// does not hold it.
struct HoldCase {
    const char* name;
    int passesBefore;  // the forking thread's passes before the hold
    bool child;        // the hold ends by the child's renewal
};

class ForkGateHolder : public ::testing::TestWithParam<HoldCase> {};

TEST_P(ForkGateHolder, IsToldItHoldsTheGateFromTheHoldUntilTheReleaseOrTheRenewal) {
    const ScopedAlarm alarm(30);
    const HoldCase& c = GetParam();
    for (int i = 0; i < c.passesBefore; ++i) libraryForkGate.pass();
    EXPECT_FALSE(ForkGate::callerHoldsForFork());
    libraryForkGate.holdForFork();
    EXPECT_TRUE(ForkGate::callerHoldsForFork());
    libraryForkGate.pass();
    EXPECT_TRUE(ForkGate::callerHoldsForFork());
    libraryForkGate.leave();
    bool otherHolds = true;
    std::thread([&] { otherHolds = ForkGate::callerHoldsForFork(); }).join();
    EXPECT_FALSE(otherHolds);
    if (c.child)
        libraryForkGate.renewInChild();
    else
        libraryForkGate.releaseAfterFork();
    EXPECT_FALSE(ForkGate::callerHoldsForFork());
    EXPECT_EQ(ForkGate::inside(), c.passesBefore != 0);
    for (int i = 0; i < c.passesBefore; ++i) libraryForkGate.leave();
    EXPECT_FALSE(ForkGate::inside());
}

INSTANTIATE_TEST_SUITE_P(Holds, ForkGateHolder,
                         ::testing::Values(HoldCase{"ClosedFromOutsideParent", 0, false},
                                           HoldCase{"ClosedFromOutsideChild", 0, true},
                                           HoldCase{"ForkFromInsideParent", 2, false},
                                           HoldCase{"ForkFromInsideChild", 2, true}),
                         [](const ::testing::TestParamInfo<HoldCase>& info) {
                             return std::string(info.param.name);
                         });

// The gate's steps as this program's fork handlers, registered once.
void registerGateForkHandlers() {
    static const bool registered =
        pthread_atfork([] { libraryForkGate.holdForFork(); },
                       [] { libraryForkGate.releaseAfterFork(); },
                       [] { libraryForkGate.renewInChild(); }) == 0;
    ASSERT_TRUE(registered);
}

TEST(ForkGate, AThreadForkingFromInsideKeepsItsPassesInTheChild) {
    const ScopedAlarm alarm(30);
    registerGateForkHandlers();
    libraryForkGate.pass();
    libraryForkGate.pass();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child's gate is new, entered by its only thread for its passes:
        // they leave it, and a later fork holds it.
        ::alarm(10);
        const bool inside = ForkGate::inside();
        libraryForkGate.leave();
        libraryForkGate.leave();
        const bool left = !ForkGate::inside();
        libraryForkGate.holdForFork();
        libraryForkGate.releaseAfterFork();
        _exit(inside && left ? 0 : 1);
    }
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(ForkGate::inside());
    libraryForkGate.leave();
    libraryForkGate.leave();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The parent's gate is free again.
    const ForkingThread forking;
    forking.waitUntilHeld();
}

// Passers entering and leaving again and again beside a thread that holds
// the gate for a fork and lets it go again and again: no passer is ever
// inside while the fork holds the gate (a passer's mark made with a plain
// store is seen by the fork only through the fence it makes every thread
// make). Each pass stays inside a moment, looking at whether the fork holds
// the gate.
TEST(ForkGate, NoPasserIsInsideWhileAForkHoldsTheGate) {
    const ScopedAlarm alarm(60);
    const unsigned passers = std::max(2u, std::thread::hardware_concurrency());
    std::atomic<bool> holding{false}, stop{false};
    std::atomic<long> insideWhileHeld{0}, passes{0};
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < passers; ++t) {
        threads.emplace_back([&] {
            long made = 0, seen = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                libraryForkGate.pass();
                for (int look = 0; look < 8; ++look) seen += holding.load(std::memory_order_seq_cst);
                libraryForkGate.leave();
                ++made;
            }
            passes += made;
            insideWhileHeld += seen;
        });
    }
    long holds = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < end) {
        libraryForkGate.holdForFork();
        holding.store(true, std::memory_order_seq_cst);
        for (int look = 0; look < 64; ++look) __builtin_ia32_pause();
        holding.store(false, std::memory_order_seq_cst);
        libraryForkGate.releaseAfterFork();
        ++holds;
    }
    stop = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(insideWhileHeld.load(), 0) << passes.load() << " passes beside " << holds << " holds";
    EXPECT_GT(holds, 0);
}

}  // namespace
}  // namespace forkgate
}  // namespace vutest
