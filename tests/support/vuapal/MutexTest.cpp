/*
 * Checks that tMutex can be locked again by its holder, keeps other threads out, and is not made
 * when its status already carries an error. The constructor reports through the tStatus it is
 * given, so each test looks at that status or at created().
 */
#include "support/vuapal/Mutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using nVUAPAL000::tMutex;
using nVUAPALS100::tStatus;

TEST(Mutex, IsRecursive) {
    tStatus status;
    tMutex mutex(status);
    ASSERT_EQ(status.code, 0);
    ASSERT_TRUE(mutex.created());
    mutex.lock();
    mutex.lock();  // the same thread again: no deadlock
    mutex.unlock();
    mutex.unlock();
}

TEST(Mutex, ExcludesOtherThreads) {
    tStatus status;
    tMutex mutex(status);
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 1000; ++i) {
                mutex.lock();
                ++counter;
                mutex.unlock();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads add 1000 each; two threads inside the lock at once could lose increments of the
    // plain int.
    EXPECT_EQ(counter, 4000);
}

TEST(Mutex, NothingIsMadeOverAnEarlierError) {
    tStatus status;
    status.setCode(-52005, "vuscope", "earlier", 1);
    tMutex mutex(status);
    EXPECT_FALSE(mutex.created());
    EXPECT_EQ(status.code, -52005);
    mutex.lock();  // harmless on a mutex that was not made
    mutex.unlock();
}

}  // namespace
