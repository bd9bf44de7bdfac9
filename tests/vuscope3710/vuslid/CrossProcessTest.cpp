#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/vuapal/ForkGate.h"
#include "testing/ScopedAlarm.h"
#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/CrossProcessSemaphore.h"
#include "vuslid/MutexCrossProcess.h"
#include "vuslid/ProcessChecker.h"
#include "vuslid/ProcessLiveness.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;
using testing::readStatus;

class TempStateDir : public testing::StateDirTest {
  protected:
    std::string lockPath(const std::string& name) const { return root_ + "/vu-davuv/lock/" + name; }
    // True when another open file description could take the file lock now.
    bool fileLockIsFree(const std::string& name) const {
        const int fd = open(lockPath(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        close(fd);
        return free;
    }
    // The number under which the process's descriptor table holds path, or -1.
    static int descriptorOf(const std::string& path) {
        int found = -1;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code error;
            if (std::filesystem::read_symlink(entry.path(), error) == path)
                found = std::stoi(entry.path().filename().string());
        }
        return found;
    }
    // Runs body on a new thread once it has a descriptor table of its own
    // (unshare(CLONE_FILES)) and meanwhile has run on the calling thread;
    // false, running neither, when the thread could not unshare its table.
    static bool withThreadOfItsOwnTable(const std::function<void()>& meanwhile,
                                        const std::function<void()>& body) {
        std::atomic<int> stage{0};
        std::thread thread([&] {
            if (unshare(CLONE_FILES) != 0) {
                stage = -1;
                return;
            }
            stage = 1;
            while (stage.load() == 1) std::this_thread::yield();
            body();
        });
        while (stage.load() == 0) std::this_thread::yield();
        const bool unshared = stage.load() == 1;
        if (unshared) meanwhile();
        stage = 2;
        thread.join();
        return unshared;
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
    // Refused by name, as anything but a regular file.
    const auto raised = readStatus(refused);
    EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA40C0u));
    EXPECT_EQ(raised.errorConstant, "vuslid::kErrorStateFolderRefused");
    ASSERT_EQ(raised.entries.size(), 1u);
    const std::string named = lockPath("linked") + " (a symbolic link, owner uid ";
    EXPECT_EQ(raised.entries[0].rfind(named, 0), 0u) << raised.entries[0];
    EXPECT_NE(raised.entries[0].find("not a regular file"), std::string::npos);
    EXPECT_NE(access(target.c_str(), F_OK), 0);  // nothing created through the link
    linked.lock(refused);                        // unusable, and harmless
    EXPECT_FALSE(linked.isLocked());
}

// A bounded lock gives up with -52007, holding nothing, on a file lock that
// another description keeps (as a stopped process's) and on the object that
// another thread holds; it nests where its own thread holds the lock.
TEST_F(MutexCrossProcessTest, ABoundedLockGivesUpOnAHolderThatKeepsIt) {
    OwnedStatus status;
    MutexCrossProcess mutex("bounded", status);
    ASSERT_EQ(status.code, 0);
    {
        const int other = open(lockPath("bounded").c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(other, 0);
        ASSERT_EQ(flock(other, LOCK_EX), 0);
        OwnedStatus timedOut;
        EXPECT_FALSE(mutex.lockFor(100, timedOut));
        EXPECT_EQ(timedOut.code, vuerr::kWaitTimedOut);
        EXPECT_FALSE(mutex.isLocked());
        close(other);
        OwnedStatus taken;
        EXPECT_TRUE(mutex.lockFor(100, taken));
        EXPECT_EQ(taken.code, 0);
        mutex.unlock();
    }
    {
        std::atomic<int> stage{0};
        std::thread holder([&] {
            OwnedStatus held;
            mutex.lock(held);
            stage = 1;
            while (stage.load() == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            mutex.unlock();
        });
        while (stage.load() == 0) std::this_thread::yield();
        OwnedStatus timedOut;
        EXPECT_FALSE(mutex.lockFor(100, timedOut));
        EXPECT_EQ(timedOut.code, vuerr::kWaitTimedOut);
        stage = 2;
        holder.join();
        EXPECT_TRUE(fileLockIsFree("bounded"));
    }
    mutex.lock(status);
    EXPECT_TRUE(mutex.lockFor(0, status));
    mutex.unlock();
    EXPECT_FALSE(fileLockIsFree("bounded"));
    mutex.unlock();
    EXPECT_TRUE(fileLockIsFree("bounded"));
    EXPECT_EQ(status.code, 0);
}

// The lock's holder waits for another holder of its file, outside the fork
// gate; the process's other threads that ask for the lock meanwhile, one
// after another, wait for the holder, outside the gate as well: a fork (here
// the gate held as the fork handlers hold it) goes on beside them all, and
// each thread takes the lock once the file is free.
TEST_F(MutexCrossProcessTest, AForkGoesOnBesideThreadsWaitingForAHolderThatWaitsForTheFile) {
    const ScopedAlarm alarm(60);
    OwnedStatus status;
    MutexCrossProcess mutex("queue", status);
    ASSERT_EQ(status.code, 0);
    const int other = open(lockPath("queue").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX), 0);
    const auto pause = [](std::chrono::microseconds time) { std::this_thread::sleep_for(time); };
    constexpr int kThreads = 8;
    std::atomic<int> asking{0};
    std::atomic<int> taken{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            const nVUAPAL000::ForkGatePass inside;
            OwnedStatus locked;
            ++asking;
            mutex.lock(locked);
            if (locked.code != 0) return;
            ++taken;
            mutex.unlock();
        });
        // The first holds the lock; the others come a little apart.
        while (asking.load() <= i) pause(std::chrono::microseconds(100));
        pause(std::chrono::microseconds(i == 0 ? 20000 : 1300));
    }
    pause(std::chrono::milliseconds(50));
    std::atomic<bool> held{false};
    std::thread forking([&] {
        nVUAPAL000::libraryForkGate.holdForFork();
        held = true;
        nVUAPAL000::libraryForkGate.releaseAfterFork();
    });
    for (int ms = 0; ms < 5000 && !held; ++ms) pause(std::chrono::milliseconds(1));
    EXPECT_TRUE(held) << "the fork waited for the threads waiting for the lock";
    EXPECT_EQ(taken.load(), 0);
    close(other);
    for (std::thread& thread : threads) thread.join();
    forking.join();
    EXPECT_EQ(taken.load(), kThreads);
    EXPECT_TRUE(fileLockIsFree("queue"));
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

// A process forked while its parent holds the lock inherits the object (and
// its descriptor): its lock still waits for the parent's unlock.
TEST_F(MutexCrossProcessTest, AForkedChildsLockWaitsForItsParentsUnlock) {
    OwnedStatus status;
    MutexCrossProcess mutex("inherited", status);
    mutex.lock(status);
    ASSERT_EQ(status.code, 0);
    int taken[2];
    ASSERT_EQ(pipe(taken), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);  // a hang ends the child, and the test's reads fail
        vuerr::Status childStatus;
        mutex.lock(childStatus);
        const char byte = childStatus.code == 0 ? 't' : 'n';
        (void)!write(taken[1], &byte, 1);
        mutex.unlock();
        pause();
        _exit(0);
    }
    close(taken[1]);
    pollfd reply{taken[0], POLLIN, 0};
    EXPECT_EQ(poll(&reply, 1, 200), 0) << "the child took the lock its parent holds";
    mutex.unlock();
    char byte = 0;
    EXPECT_EQ(read(taken[0], &byte, 1), 1);
    EXPECT_EQ(byte, 't');
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(taken[0]);
}

// A forked child's lock opens the lock file anew through the calling thread's
// own descriptor table: a thread that unshared its table, while the main
// thread holds another file under the lock's descriptor number, still takes
// the lock of the lock file, not of the other file.
TEST_F(MutexCrossProcessTest, AThreadWithItsOwnFileTableLocksTheLockFile) {
    OwnedStatus status;
    MutexCrossProcess mutex("own-table", status);
    ASSERT_EQ(status.code, 0);
    const std::string path = lockPath("own-table");
    const std::string other = root_ + "/other-file";
    std::ofstream(other) << "not a lock file";
    int result[2];
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(20);
        close(result[0]);
        char verdict = 'e';
        const int lockDescriptor = descriptorOf(path);
        withThreadOfItsOwnTable(
            [&] {
                if (lockDescriptor < 0) return;
                const int otherDescriptor = open(other.c_str(), O_RDWR | O_CLOEXEC);
                dup2(otherDescriptor, lockDescriptor);
                close(otherDescriptor);
            },
            [&] {
                vuerr::Status lockStatus;
                mutex.lock(lockStatus);
                if (lockStatus.code != 0)
                    verdict = 's';
                else
                    verdict = fileLockIsFree("own-table") ? 'f' : 't';
                mutex.unlock();
            });
        (void)!write(result[1], &verdict, 1);
        _exit(0);
    }
    close(result[1]);
    char verdict = 0;
    EXPECT_EQ(read(result[0], &verdict, 1), 1);
    EXPECT_EQ(verdict, 't') << "t: the lock file was locked; f: another file was locked instead; "
                               "s: the lock failed; e: the child could not set up";
    waitpid(child, nullptr, 0);
    close(result[0]);
}

// A thread that unshared its descriptor table before the lock file was
// opened (by the main thread, as by the process's first session) lacks the
// lock's descriptor, or has a file of its own under its number: its lock
// still takes the lock file's lock, and its unlock lets it go.
TEST_F(MutexCrossProcessTest, AThreadWhoseOwnTableLacksTheLockFileLocksTheLockFile) {
    for (const bool ownFileThere : {false, true}) {
        SCOPED_TRACE(ownFileThere ? "a file of the thread's under the number" : "nothing there");
        const std::string name = ownFileThere ? "own-table-file" : "own-table-empty";
        int lockDescriptor = -1;
        std::optional<MutexCrossProcess> mutex;
        OwnedStatus status;
        char verdict = 'e';
        std::string elaboration;
        const bool unshared = withThreadOfItsOwnTable(
            [&] {
                mutex.emplace(name.c_str(), status);
                lockDescriptor = descriptorOf(lockPath(name));
            },
            [&] {
                if (status.code != 0) return;
                int own = -1;
                if (ownFileThere && lockDescriptor >= 0) {
                    // Under the number of the main thread's lock file, in this table.
                    const int made = open((root_ + "/" + name + "-own").c_str(),
                                          O_RDWR | O_CREAT | O_CLOEXEC, 0600);
                    own = dup2(made, lockDescriptor);
                    if (made != own) close(made);
                }
                OwnedStatus lockStatus;
                mutex->lock(lockStatus);
                if (lockStatus.code != 0) {
                    verdict = 's';
                    for (const std::string& entry : readStatus(lockStatus).entries)
                        elaboration += entry + "; ";
                } else {
                    const bool heldWhileLocked = !fileLockIsFree(name);
                    mutex->unlock();
                    verdict = !heldWhileLocked ? 'f' : fileLockIsFree(name) ? 't' : 'k';
                }
                if (own >= 0) close(own);
            });
        ASSERT_TRUE(unshared);
        ASSERT_EQ(status.code, 0);
        ASSERT_GE(lockDescriptor, 0);
        EXPECT_EQ(verdict, 't') << "t: the lock file was locked and let go; f: it was not locked; "
                                   "k: the unlock kept it locked; s: the lock failed: "
                                << elaboration;
        mutex.reset();
    }
}

// A thread with a table of its own, holding another file under the lock
// file's descriptor number, removes the lock file's name (the file the lock
// opened, by its device and inode) and, destroying the lock, leaves its own
// file open.
TEST_F(MutexCrossProcessTest, AThreadWithItsOwnTableRemovesAndClosesOnlyTheLockFile) {
    OwnedStatus status;
    std::optional<MutexCrossProcess> mutex;
    mutex.emplace("own-table-end", status);
    ASSERT_EQ(status.code, 0);
    const std::string path = lockPath("own-table-end");
    const int lockDescriptor = descriptorOf(path);
    ASSERT_GE(lockDescriptor, 0);
    const std::string other = root_ + "/own-table-end-other";
    bool nameRemoved = false;
    bool otherKept = false;
    const bool unshared = withThreadOfItsOwnTable(
        [] {},
        [&] {
            const int made = open(other.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (made < 0 || dup2(made, lockDescriptor) != lockDescriptor) return;
            close(made);
            struct stat before {};
            fstat(lockDescriptor, &before);
            mutex->removeName();
            nameRemoved = access(path.c_str(), F_OK) != 0;
            mutex.reset();
            struct stat after {};
            otherKept = fstat(lockDescriptor, &after) == 0 && after.st_ino == before.st_ino &&
                        after.st_dev == before.st_dev;
            close(lockDescriptor);
        });
    ASSERT_TRUE(unshared);
    EXPECT_TRUE(nameRemoved);
    EXPECT_TRUE(otherKept);
    // The lock file's descriptor stayed in the table it was opened in.
    EXPECT_EQ(descriptorOf(path + " (deleted)"), lockDescriptor);
    close(lockDescriptor);
}

// Where the lock file can be reached neither through the process's
// descriptor nor by its path (opened by a thread with a table of its own,
// its name removed since), a lock of another thread is refused with the
// file's path, and nothing stays held.
TEST_F(MutexCrossProcessTest, ALockFileThatNoWayReachesIsRefusedNamingIt) {
    std::optional<MutexCrossProcess> mutex;
    std::atomic<int> stage{0};
    // The opener keeps its table until the object is gone (its descriptor
    // lies there alone).
    std::thread opener([&] {
        if (unshare(CLONE_FILES) == 0) {
            OwnedStatus status;
            mutex.emplace("unreachable", status);
            if (status.code != 0) mutex.reset();
        }
        stage = 1;
        while (stage.load() == 1) std::this_thread::yield();
        mutex.reset();
    });
    while (stage.load() == 0) std::this_thread::yield();
    if (mutex.has_value()) {
        const std::string path = lockPath("unreachable");
        EXPECT_EQ(unlink(path.c_str()), 0);
        OwnedStatus status;
        mutex->lock(status);
        EXPECT_EQ(status.code, -52008);
        const auto raised = readStatus(status);
        const auto names = [&raised](const std::string& entry) {
            return std::find(raised.entries.begin(), raised.entries.end(), entry) !=
                   raised.entries.end();
        };
        EXPECT_TRUE(names("kSidlLockFileUnreachable"));
        EXPECT_TRUE(names("kUsageTypeFilePath=" + path));
        EXPECT_FALSE(mutex->isLocked());
    } else {
        ADD_FAILURE() << "unshare or the open failed";
    }
    stage = 2;
    opener.join();
}

using ProcessCheckerTest = TempStateDir;

TEST_F(ProcessCheckerTest, TellsThisProcessFromOtherInstances) {
    ProcessChecker checker;
    OwnedStatus status;
    const ProcessIdentity self = checker.getCurrentProcessIdentity(status);
    ASSERT_EQ(status.code, 0);
    EXPECT_EQ(self.processId, getpid());
    EXPECT_NE(self.instance, 0u);
    EXPECT_EQ(checker.getCurrentProcessIdentity(status).instance, self.instance);
    EXPECT_TRUE(checker.isProcessAlive(self, status));
    EXPECT_NE(self.pidNamespace, 0u);
    EXPECT_NE(self.startTicks, 0u);
    // Another instance under this id, without a lock file: ended where its
    // start time shows it (this namespace), alive where nothing proves its
    // end (no start time, or another namespace).
    EXPECT_FALSE(checker.isProcessAlive(
        {self.processId, self.instance + 1, self.pidNamespace, self.startTicks + 1}, status));
    EXPECT_TRUE(checker.isProcessAlive({self.processId, self.instance + 1}, status));
    EXPECT_TRUE(checker.isProcessAlive(
        {self.processId, self.instance + 1, self.pidNamespace + 1, self.startTicks + 1}, status));
    EXPECT_FALSE(checker.isProcessAlive({self.processId, 0}, status));

    OwnedStatus failed;
    failed.setCode(-1);
    EXPECT_TRUE(checker.isProcessAlive({0, 0}, failed));
    EXPECT_EQ(checker.getCurrentProcessIdentity(failed).processId, 0);
}

// Where the liveness lock cannot be made, this process has no identity (its
// sessions cannot be recorded), and no other process is declared dead.
TEST_F(ProcessCheckerTest, ALockThatCannotBeMadeIsRefused) {
    std::filesystem::create_directories(root_ + "/vu-davuv");
    std::ofstream(root_ + "/vu-davuv/live") << "not a folder";
    ProcessChecker checker;
    OwnedStatus status;
    const ProcessIdentity self = checker.getCurrentProcessIdentity(status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA40C0u));
    EXPECT_EQ(self.processId, 0);
    EXPECT_EQ(self.instance, 0u);
    OwnedStatus checked;
    EXPECT_TRUE(checker.isProcessAlive({1, 77}, checked));
}

// A process is alive while it holds its liveness lock, whatever id it has
// (another pid namespace counts ids of its own): it is gone as soon as it has
// ended, its lock file with it, even while a child it forked lives on; that
// child is a process of its own.
TEST_F(ProcessCheckerTest, AProcessIsAliveExactlyWhileItHoldsItsLock) {
    int identities[2];
    int release[2];  // one byte ends the forking parent
    int hold[2];     // its child ends when this pipe closes
    ASSERT_EQ(pipe(identities), 0);
    ASSERT_EQ(pipe(release), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t parent = fork();
    ASSERT_GE(parent, 0);
    if (parent == 0) {
        alarm(60);  // a hang ends the process, and the test's reads fail
        OwnedStatus own;
        ProcessChecker checker;
        const ProcessIdentity identity = checker.getCurrentProcessIdentity(own);
        if (fork() == 0) {
            alarm(60);
            const ProcessIdentity child = checker.getCurrentProcessIdentity(own);
            (void)!write(identities[1], &child, sizeof child);
            close(hold[1]);
            char c;
            while (read(hold[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        (void)!write(identities[1], &identity, sizeof identity);
        char c;
        (void)!read(release[0], &c, 1);
        _exit(0);
    }
    close(identities[1]);
    close(release[0]);
    close(hold[0]);
    ProcessIdentity first{};
    ProcessIdentity second{};
    ASSERT_EQ(read(identities[0], &first, sizeof first), static_cast<ssize_t>(sizeof first));
    ASSERT_EQ(read(identities[0], &second, sizeof second), static_cast<ssize_t>(sizeof second));
    close(identities[0]);
    const ProcessIdentity forkingParent = first.processId == parent ? first : second;
    const ProcessIdentity child = first.processId == parent ? second : first;

    ProcessChecker checker;
    OwnedStatus status;
    EXPECT_NE(forkingParent.instance, child.instance);
    EXPECT_TRUE(checker.isProcessAlive(forkingParent, status));
    EXPECT_TRUE(checker.isProcessAlive({1, forkingParent.instance}, status));
    EXPECT_TRUE(checker.isProcessAlive({99999999, forkingParent.instance}, status));
    EXPECT_TRUE(checker.isProcessAlive(child, status));

    (void)!write(release[1], "x", 1);
    close(release[1]);
    waitpid(parent, nullptr, 0);
    EXPECT_FALSE(checker.isProcessAlive(forkingParent, status));
    EXPECT_TRUE(checker.isProcessAlive(child, status));
    // Its lock file stays until a sweep (after the records of ended
    // processes have gone) removes it.
    char name[17];
    std::snprintf(name, sizeof name, "%016llx",
                  static_cast<unsigned long long>(forkingParent.instance));
    struct stat info {};
    EXPECT_EQ(stat((root_ + "/vu-davuv/live/" + name).c_str(), &info), 0);
    removeEndedProcessLocks();
    EXPECT_NE(stat((root_ + "/vu-davuv/live/" + name).c_str(), &info), 0);
    EXPECT_FALSE(checker.isProcessAlive(forkingParent, status));

    close(hold[1]);  // the child ends
    for (int i = 0; i < 500 && checker.isProcessAlive(child, status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(checker.isProcessAlive(child, status));
    EXPECT_EQ(status.code, 0);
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

// A semaphore's file in /dev/shm replaced by something else is refused naming
// it and its kind, opened as an existing semaphore or made anew; nothing is
// made through a link.
TEST(CrossProcessSemaphore, AFileThatIsNotASemaphoreIsRefusedByName) {
    const std::string name = "vu-test-semaphore-kind-" + std::to_string(getpid());
    const std::string path = "/dev/shm/sem." + name;
    const std::string target = "/dev/shm/vu-test-semaphore-target-" + std::to_string(getpid());
    struct Case {
        const char* kind;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&path] { return mkfifo(path.c_str(), 0600) == 0; }},
        {"a folder", [&path] { return mkdir(path.c_str(), 0700) == 0; }},
        {"a symbolic link",
         [&path, &target] { return symlink(target.c_str(), path.c_str()) == 0; }},
    };
    for (const Case& c : cases) {
        for (const int32_t mode :
             {CrossProcessSemaphore::kOpenExisting, CrossProcessSemaphore::kOpenOrCreate}) {
            SCOPED_TRACE(std::string(c.kind) + (mode == CrossProcessSemaphore::kOpenExisting
                                                    ? ", opened"
                                                    : ", opened or made"));
            ASSERT_TRUE(c.make());
            OwnedStatus status;
            CrossProcessSemaphore semaphore(name.c_str(), mode, status);
            const auto raised = readStatus(status);
            EXPECT_EQ(raised.code, static_cast<int32_t>(0xBFFA40C0u));
            ASSERT_EQ(raised.entries.size(), 1u);
            EXPECT_EQ(raised.entries[0].rfind(path + " (", 0), 0u) << raised.entries[0];
            EXPECT_NE(raised.entries[0].find(std::string("it is ") + c.kind), std::string::npos)
                << raised.entries[0];
            EXPECT_NE(access(target.c_str(), F_OK), 0);
            std::filesystem::remove(path);
        }
    }
}

// The holder of a session removes its semaphores' names as its objects go: a
// requester that opened one just before finds the name gone at its owner
// check. That is the holder's end, not a file planted by another user: the
// semaphore is closed and reported as missing, nothing is refused. A name
// that stays is checked as before.
TEST(CrossProcessSemaphore, ANameItsMakerRemovedAfterTheOpenIsNoRefusal) {
    const std::string name = "vu-test-semaphore-removed-" + std::to_string(getpid());
    OwnedStatus status;
    CrossProcessSemaphore made(name.c_str(), CrossProcessSemaphore::kCreateExclusive, status);
    ASSERT_EQ(status.code, 0);
    CrossProcessSemaphore kept(name.c_str(), CrossProcessSemaphore::kOpenExisting, status);
    ASSERT_EQ(status.code, 0);
    EXPECT_TRUE(kept.requireOwner(geteuid(), status));
    EXPECT_EQ(status.code, 0);

    CrossProcessSemaphore opened(name.c_str(), CrossProcessSemaphore::kOpenExisting, status);
    ASSERT_EQ(status.code, 0);
    made.unlink();
    EXPECT_FALSE(opened.requireOwner(geteuid(), status));
    EXPECT_EQ(status.code, 0);
}

// The system makes a semaphore by linking a prepared file to its name: a
// semaphore another process is making has two names for a moment, and an
// open that fails meanwhile keeps the semaphore's own status.
TEST(CrossProcessSemaphore, ASemaphoreWithASecondNameIsNotRefused) {
    const std::string name = "vu-test-semaphore-named-twice-" + std::to_string(getpid());
    const std::string path = "/dev/shm/sem." + name;
    const std::string second = "/dev/shm/sem.vu-test-semaphore-making-" + std::to_string(getpid());
    OwnedStatus status;
    CrossProcessSemaphore made(name.c_str(), CrossProcessSemaphore::kCreateExclusive, status);
    ASSERT_EQ(status.code, 0);
    ASSERT_EQ(link(path.c_str(), second.c_str()), 0);
    OwnedStatus again;
    CrossProcessSemaphore twice(name.c_str(), CrossProcessSemaphore::kCreateExclusive, again);
    const auto raised = readStatus(again);
    EXPECT_LT(raised.code, 0);
    EXPECT_NE(raised.code, static_cast<int32_t>(0xBFFA40C0u));
    OwnedStatus opened;
    CrossProcessSemaphore existing(name.c_str(), CrossProcessSemaphore::kOpenExisting, opened);
    EXPECT_EQ(opened.code, 0);
    std::filesystem::remove(second);
}

}  // namespace
}  // namespace vuslid
