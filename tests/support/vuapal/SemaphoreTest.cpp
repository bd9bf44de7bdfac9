/*
 * Exercises tSemaphore with and without a name: opening, waiting with and without a limit, posting
 * and closing. Opening and the limited wait report through a tStatus, and an error already in it
 * affects later calls, so expected failures go into statuses of their own. The waiting tests start
 * from a count of 0, so a wait can only succeed after a post.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/vuapal/Semaphore.h"

namespace {

using nVUAPAL000::tSemaphore;
using nVUAPALS100::tStatus;

// A name no other process uses.
std::string uniqueName(const char* what) {
    return "vu-h5-test-" + std::to_string(getpid()) + "-" + what;
}

TEST(Semaphore, NameLengthIsCheckedBeforeAnythingIsAllocated) {
    tSemaphore semaphore;
    tStatus tooLong;
    semaphore.open(0, std::string(250, 'n').c_str(), tSemaphore::kOpenExisting, tooLong);
    EXPECT_EQ(tooLong.code, -52005);
    EXPECT_STREQ(tooLong.file, "vuapal/protons/synchronization/tSemaphore");
    EXPECT_EQ(semaphore.systemName(), nullptr);
    EXPECT_FALSE(semaphore.isOpen());

    // 249 characters pass the check: opening a semaphore that does not exist says so.
    const std::string longest = uniqueName("") + std::string(249 - uniqueName("").size(), 'n');
    tStatus accepted;
    semaphore.open(0, longest.c_str(), tSemaphore::kOpenExisting, accepted);
    EXPECT_EQ(accepted.code, -52010);
    EXPECT_FALSE(semaphore.isOpen());
    semaphore.close();
}

TEST(Semaphore, NamedSemaphoreIsCreatedExclusivelyAndUnlinkedAtClose) {
    const std::string name = uniqueName("exclusive");
    tSemaphore owner;
    tStatus status;
    owner.open(1, name.c_str(), tSemaphore::kCreateExclusive, status);
    ASSERT_EQ(status.code, 0);
    // The system name is the given name with a slash in front, the form POSIX specifies for named
    // semaphores.
    EXPECT_STREQ(owner.systemName(), ("/" + name).c_str());

    tSemaphore second;
    tStatus collision;
    second.open(0, name.c_str(), tSemaphore::kCreateExclusive, collision);
    // The owner still has the name, so an exclusive create is refused; a missing name gives -52010
    // instead.
    EXPECT_EQ(collision.code, -52013);

    tSemaphore user;
    user.open(0, name.c_str(), tSemaphore::kOpenExisting, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(user.wait(0, status));  // shares the count of 1
    user.close();

    owner.close();  // unlinks the name
    tStatus gone;
    user.open(0, name.c_str(), tSemaphore::kOpenExisting, gone);
    EXPECT_EQ(gone.code, -52010);
}

TEST(Semaphore, WaitOnAZeroCountTimesOut) {
    tSemaphore semaphore;
    tStatus status;
    semaphore.open(0, nullptr, 0, status);
    ASSERT_TRUE(semaphore.isOpen());

    tStatus tryOnce;
    EXPECT_FALSE(semaphore.wait(0, tryOnce));
    EXPECT_EQ(tryOnce.code, -52007);
    tStatus timed;
    EXPECT_FALSE(semaphore.wait(20, timed));
    EXPECT_EQ(timed.code, -52007);
    EXPECT_STREQ(timed.file, "vuapal/protons/synchronization/tSemaphore");

    // A failed status makes wait return at once without taking the count.
    semaphore.post();
    EXPECT_FALSE(semaphore.wait(0, timed));
    // Succeeds because the refused wait left the posted count of 1 in place, and because status
    // still holds 0 from the open.
    EXPECT_TRUE(semaphore.wait(0, status));
    EXPECT_EQ(status.code, 0);
}

TEST(Semaphore, WaiterReturnsAfterAPost) {
    tSemaphore semaphore;
    tStatus status;
    semaphore.open(0, nullptr, 0, status);
    std::atomic<bool> done{false};
    tStatus waitStatus;
    bool taken = false;
    std::thread waiter([&] {
        taken = semaphore.wait(tSemaphore::kWaitForever, waitStatus);
        done = true;
    });
    // Gives the waiter time to block. If it starts late, done is false all the same, so a slow
    // machine cannot fail the check.
    usleep(20000);
    EXPECT_FALSE(done.load());
    semaphore.post();
    // Joining first makes the waiter's writes to the plain variables taken and waitStatus visible
    // here.
    waiter.join();
    EXPECT_TRUE(taken);
    EXPECT_EQ(waitStatus.code, 0);

    // The post may come before or after the wait begins, since the count keeps it. This wait
    // returns its result directly, 0 for success, and takes no status.
    std::thread foreverWaiter([&] { EXPECT_EQ(semaphore.waitForever(), 0); });
    semaphore.post();
    foreverWaiter.join();
}

}  // namespace
