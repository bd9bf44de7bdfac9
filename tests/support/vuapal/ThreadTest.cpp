/*
 * Drives tThreadController with a body that blocks on a semaphore, so the test decides how long
 * the thread runs. A second start is refused until join has been called, and a start given a
 * failed status runs nothing. Each run needs one release before the join, which would otherwise
 * wait for ever.
 */
#include <gtest/gtest.h>
#include <pthread.h>

#include <string>

#include "support/vuapal/Semaphore.h"
#include "support/vuapal/Thread.h"

namespace {

using nVUAPALS100::tStatus;

// Records its thread's name, then waits until released.
class BlockingBody : public nVUAPAL000::iThread {
  public:
    BlockingBody() {
        tStatus status;
        release_.open(0, nullptr, 0, status);
    }
    void run() override {
        // Linux thread names take at most 16 bytes with the closing NUL.
        char name[16] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        ++runs;
        release_.waitForever();
    }
    void release() { release_.post(); }

    // The started thread writes this and runs without a lock, so read them only after join.
    std::string threadName;
    int runs = 0;

  private:
    nVUAPAL000::tSemaphore release_;
};

TEST(ThreadController, SecondStartWithoutJoinFails) {
    BlockingBody body;
    nVUAPAL000::tThreadController controller;
    tStatus status;
    controller.startThread(&body, 0, "a-rather-long-thread-name", status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(controller.isRunning());

    tStatus second;
    controller.startThread(&body, 0, "second", second);
    EXPECT_EQ(second.code, -52016);
    EXPECT_TRUE(controller.isRunning());  // the first thread is untouched

    body.release();
    controller.join();
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(body.runs, 1);
    EXPECT_EQ(body.threadName, "a-rather-long-t");  // the system keeps 15 characters

    // After a join the controller starts again.
    controller.start(&body, status);
    EXPECT_EQ(status.code, 0);
    body.release();
    controller.join();
    controller.join();  // joining again does nothing
    EXPECT_EQ(body.runs, 2);
    // This start was given no name, so the controller's own default shows up.
    EXPECT_EQ(body.threadName, "vuscope3710");
}

TEST(ThreadController, FailedStatusStartsNothing) {
    BlockingBody body;
    nVUAPAL000::tThreadController controller;
    tStatus status;
    status.setCode(-52005, "c", "f", 1);
    controller.start(&body, status);
    EXPECT_FALSE(controller.isRunning());
    EXPECT_EQ(body.runs, 0);
}

}  // namespace
