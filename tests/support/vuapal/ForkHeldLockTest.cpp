// The fork-held lock and the per-thread count of a library's fork-order
// locks: each entry counts on the calling thread only, the fork handlers'
// holds do not count, and the entry hook runs inside with the entry counted.
#include "support/vuapal/ForkHeldLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "support/vuapal/ForkOrderHolding.h"
#include "support/vuapal/ForkOrderMutex.h"

namespace {

using nVUAPAL000::forkOrderLocksHeld;
using nVUAPAL000::ForkHeldLock;
using nVUAPAL000::ForkOrderMutex;

// Each way of holding a lock of the order, held from enter() to leave().
struct Holding {
    const char* name;
    void (*enter)();
    void (*leave)();
};

ForkHeldLock lockA;
ForkHeldLock lockB;
ForkOrderMutex<std::mutex> plainMutex;
ForkOrderMutex<std::recursive_mutex> recursiveMutex;

const Holding kHoldings[] = {
    {"ForkHeldLock alone", [] { lockA.enter(); }, [] { lockA.leave(); }},
    {"ForkHeldLock shared", [] { lockA.enterShared(); }, [] { lockA.leave(); }},
    {"ForkOrderMutex", [] { plainMutex.lock(); }, [] { plainMutex.unlock(); }},
    {"ForkOrderMutex taken by try_lock", [] { ASSERT_TRUE(plainMutex.try_lock()); },
     [] { plainMutex.unlock(); }},
    {"recursive ForkOrderMutex", [] { recursiveMutex.lock(); }, [] { recursiveMutex.unlock(); }},
};

TEST(ForkOrderLocksHeld, CountOnTheHoldingThreadOnly) {
    for (const Holding& holding : kHoldings) {
        SCOPED_TRACE(holding.name);
        ASSERT_EQ(forkOrderLocksHeld(), 0);
        holding.enter();
        EXPECT_EQ(forkOrderLocksHeld(), 1);
        int seenByAnother = -1;
        std::thread([&] { seenByAnother = forkOrderLocksHeld(); }).join();
        EXPECT_EQ(seenByAnother, 0);  // a question about the calling thread, not "anyone"
        holding.leave();
        EXPECT_EQ(forkOrderLocksHeld(), 0);
    }
}

TEST(ForkOrderLocksHeld, NestedHoldsAddUp) {
    lockA.enterShared();
    lockA.enterShared();
    plainMutex.lock();
    recursiveMutex.lock();
    recursiveMutex.lock();
    EXPECT_EQ(forkOrderLocksHeld(), 5);
    recursiveMutex.unlock();
    recursiveMutex.unlock();
    plainMutex.unlock();
    lockA.leave();
    EXPECT_EQ(forkOrderLocksHeld(), 1);
    lockA.leave();
    EXPECT_EQ(forkOrderLocksHeld(), 0);
}

TEST(ForkOrderLocksHeld, TheForkHandlersHoldsDoNotCount) {
    lockB.holdForFork();
    plainMutex.raw().lock();
    EXPECT_EQ(forkOrderLocksHeld(), 0);
    plainMutex.raw().unlock();
    lockB.releaseAfterFork();
    // Made afresh as in a child: free, and still counting its entries.
    lockB.renewInChild();
    lockB.enter();
    EXPECT_EQ(forkOrderLocksHeld(), 1);
    lockB.leave();
    EXPECT_EQ(forkOrderLocksHeld(), 0);
}

std::atomic<int> countSeenByHook{-1};

TEST(ForkHeldLock, TheEntryHookRunsInsideWithTheEntryCounted) {
    lockB.setEntryHook([] { countSeenByHook = forkOrderLocksHeld(); });
    lockB.enter();
    lockB.leave();
    lockB.setEntryHook(nullptr);
    EXPECT_EQ(countSeenByHook.load(), 1);
}

TEST(ForkHeldLock, ExcludesAForkHolderWhileSharedHoldersPassTogether) {
    lockB.enterShared();
    std::atomic<bool> sharedEntered{false};
    std::thread([&] {
        lockB.enterShared();  // beside this thread's shared hold
        sharedEntered = true;
        lockB.leave();
    }).join();
    EXPECT_TRUE(sharedEntered);
    std::atomic<bool> forkHeld{false};
    std::thread forking([&] {
        lockB.holdForFork();
        forkHeld = true;
        lockB.releaseAfterFork();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(forkHeld);  // waits for the shared holder
    lockB.leave();
    forking.join();
    EXPECT_TRUE(forkHeld);
}

}  // namespace
