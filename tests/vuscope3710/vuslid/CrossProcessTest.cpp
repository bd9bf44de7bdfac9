#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/CrossProcessSemaphore.h"
#include "vuslid/MutexCrossProcess.h"
#include "vuslid/ProcessChecker.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using testing::readStatus;

class TempStateDir : public testing::StateDirTest {
  protected:
    std::string lockPath(const std::string& name) const {
        return root_ + "/vu-davuv/lock/" + name;
    }
    // True when another open file description could take the file lock now.
    bool fileLockIsFree(const std::string& name) const {
        const int fd = open(lockPath(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }
};

using MutexCrossProcessTest = TempStateDir;

TEST_F(MutexCrossProcessTest, NestedLocksTakeTheFileLockOnce) {
    OwnedStatus status;
    MutexCrossProcess mutex("nested", status);
    ASSERT_EQ(status.code, 0);
    mutex.lock(status);
    mutex.lock(status);
    EXPECT_TRUE(mutex.isLocked());
    EXPECT_FALSE(fileLockIsFree("nested"));
    mutex.unlock();
    EXPECT_FALSE(fileLockIsFree("nested"));
    mutex.unlock();
    EXPECT_TRUE(fileLockIsFree("nested"));
    EXPECT_FALSE(mutex.isLocked());
    mutex.unlock();  // nothing held: nothing happens
    EXPECT_FALSE(mutex.isLocked());

    OwnedStatus failed;
    failed.setCode(-1);
    mutex.lock(failed);
    EXPECT_FALSE(mutex.isLocked());
}

TEST_F(MutexCrossProcessTest, FoldersAndFilesAreOwnerOnlyAndLinksAreRefused) {
    OwnedStatus status;
    { MutexCrossProcess mutex("modes", status); }
    ASSERT_EQ(status.code, 0);
    struct stat info {};
    ASSERT_EQ(stat((root_ + "/vu-davuv").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((root_ + "/vu-davuv/lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(lockPath("modes").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A file left by an earlier run is reused.
    { MutexCrossProcess again("modes", status); }
    EXPECT_EQ(status.code, 0);

    const std::string target = root_ + "/elsewhere";
    ASSERT_EQ(symlink(target.c_str(), lockPath("linked").c_str()), 0);
    OwnedStatus refused;
    MutexCrossProcess linked("linked", refused);
    const auto raised = readStatus(refused);
    EXPECT_EQ(raised.code, -52006);
    EXPECT_EQ(raised.errorConstant, "vuapalerr_resourceNotFound");
    ASSERT_EQ(raised.entries.size(), 3u);
    EXPECT_EQ(raised.entries[0], "kSidlInvalidFileHandle");
    EXPECT_EQ(raised.entries[1], "kUsageTypeFilePath=" + lockPath("linked"));
    EXPECT_EQ(raised.entries[2], "kSidlUsageTypeErrno=" + std::to_string(ELOOP));
    EXPECT_NE(access(target.c_str(), F_OK), 0);  // nothing created through the link
    linked.lock(refused);  // unusable, and harmless
    EXPECT_FALSE(linked.isLocked());
}

// The child holds the lock until told to release it (or to exit holding it).
TEST_F(MutexCrossProcessTest, AnotherProcessWaitsForTheOutermostUnlockOrTheHoldersExit) {
    for (const bool exitHolding : {false, true}) {
        SCOPED_TRACE(exitHolding ? "holder exits" : "holder unlocks");
        int held[2];
        int release[2];
        ASSERT_EQ(pipe(held), 0);
        ASSERT_EQ(pipe(release), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            vuerr::Status status;
            MutexCrossProcess mutex("shared", status);
            mutex.lock(status);
            mutex.lock(status);
            char byte = status.code == 0 ? 'y' : 'n';
            (void)!write(held[1], &byte, 1);
            (void)!read(release[0], &byte, 1);
            if (exitHolding) _exit(0);
            mutex.unlock();
            (void)!read(release[0], &byte, 1);  // the first unlock kept the lock
            mutex.unlock();
            pause();
            _exit(0);
        }
        char byte = 0;
        ASSERT_EQ(read(held[0], &byte, 1), 1);
        ASSERT_EQ(byte, 'y');

        OwnedStatus status;
        MutexCrossProcess mutex("shared", status);
        std::atomic<bool> taken{false};
        std::thread waiter([&] {
            OwnedStatus lockStatus;
            mutex.lock(lockStatus);
            taken = true;
            mutex.unlock();
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(taken);
        (void)!write(release[1], "x", 1);
        if (!exitHolding) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(taken);
            (void)!write(release[1], "x", 1);
        }
        waiter.join();
        EXPECT_TRUE(taken);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        for (int fd : {held[0], held[1], release[0], release[1]}) close(fd);
    }
}

TEST(ProcessChecker, TellsLiveProcessesFromDeadOrReusedOnes) {
    ProcessChecker checker;
    OwnedStatus status;
    const ProcessIdentity self = checker.getCurrentProcessIdentity(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(self.processId, getpid());
    EXPECT_NE(self.startTime, 0u);
    EXPECT_TRUE(checker.isProcessAlive(self.processId, self.startTime, status));
    EXPECT_FALSE(checker.isProcessAlive(self.processId, self.startTime + 1, status));
    EXPECT_FALSE(checker.isProcessAlive(0, self.startTime, status));
    EXPECT_FALSE(checker.isProcessAlive(-5, self.startTime, status));

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    const uint64_t childStart = readProcessStartTime(child);
    waitpid(child, nullptr, 0);
    EXPECT_FALSE(checker.isProcessAlive(child, childStart, status));

    OwnedStatus failed;
    failed.setCode(-1);
    EXPECT_TRUE(checker.isProcessAlive(0, 0, failed));
    EXPECT_EQ(checker.getCurrentProcessIdentity(failed).processId, 0);
}

TEST(ProcessChecker, ReadsTheStartTimeAfterTheProcessName) {
    const std::string tail = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 4242 19 20\n";
    EXPECT_EQ(parseProcessStartTime("77 (plain)" + tail), 4242u);
    EXPECT_EQ(parseProcessStartTime("77 (a b) c) d)" + tail), 4242u);
    EXPECT_EQ(parseProcessStartTime("77 (x" + tail), 0u);  // no ')'
    EXPECT_EQ(parseProcessStartTime("77 (x) S 1 2"), 0u);
    EXPECT_EQ(parseProcessStartTime("77 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 9x"),
              0u);
    EXPECT_EQ(parseProcessStartTime(
                  "77 (x) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 99999999999999999999999"),
              0u);
}

TEST(CrossProcessSemaphore, WaitsPostsAndTimesOut) {
    const std::string name = "vu-test-semaphore-" + std::to_string(getpid());
    OwnedStatus status;
    CrossProcessSemaphore semaphore(name.c_str(), CrossProcessSemaphore::kCreateExclusive, status);
    ASSERT_EQ(status.code, 0);
    OwnedStatus timedOut;
    EXPECT_FALSE(semaphore.waitFor(20, timedOut));
    EXPECT_EQ(timedOut.code, -52007);
    semaphore.post();
    EXPECT_TRUE(semaphore.waitFor(0, status));
    semaphore.post();
    semaphore.wait(status);
    EXPECT_EQ(status.code, 0);

    OwnedStatus missing;
    CrossProcessSemaphore absent((name + "-absent").c_str(), CrossProcessSemaphore::kOpenExisting,
                                 missing);
    EXPECT_LT(missing.code, 0);
    OwnedStatus tooLong;
    CrossProcessSemaphore longName(std::string(250, 'n').c_str(),
                                   CrossProcessSemaphore::kOpenOrCreate, tooLong);
    EXPECT_EQ(tooLong.code, -52005);
}

}  // namespace
}  // namespace vuslid
