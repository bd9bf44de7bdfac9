/*
 * Tests the shared memories that processes open by name: one kind that grows and one of fixed
 * size, each locked through ScopedLock. Many tests fork a child that opens the memory, sends a
 * ready byte and waits for a go byte, so the parent acts while another user has it open. That
 * matters because the first user starts with fresh contents, whereas a later one must keep what it
 * finds. Other tests alter the files in the state folder directly, or look at them to see what a
 * call left behind.
 */
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "vuscope3710/vuslid/SidlTesting.h"
#include "vuslid/FixedSizeSharedMemory.h"
#include "vuslid/MutexCrossProcess.h"
#include "vuslid/GrowableSharedMemory.h"
#include "vuslid/StateDirectory.h"

namespace vuslid {
namespace {

using testing::OwnedStatus;

class SharedMemoryTest : public testing::StateDirTest {
  protected:
    // Runs body in a child process that holds the memory open until told to
    // go; the child reports its own checks through its exit code.
    template <typename Body>
    pid_t inChild(Body body, int (&go)[2], int (&ready)[2]) {
        // Each pipe carries one byte: ready tells the parent that the child has set up its memory,
        // go tells the child to end. Both are made before the fork so that the two processes share
        // them.
        EXPECT_EQ(pipe(go), 0);
        EXPECT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        if (child == 0) {
            const int result = body(go[0], ready[1]);
            // By now body has returned and its locals, the memory among them, are destroyed. _exit
            // then ends the child without running the exit handlers it inherited from the test
            // program.
            _exit(result);
        }
        char byte = 0;
        // Blocks until the child has written its ready byte, so the caller can rely on what the
        // child did before that.
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        return child;
    }
    // Sends the go byte before waiting, because the child sits in a read until it comes. Returns
    // the child's exit code, or -1 when a signal ended it, which no test takes for success.
    static int finish(pid_t child, int (&go)[2], int (&ready)[2]) {
        (void)!write(go[1], "x", 1);
        int status = 0;
        waitpid(child, &status, 0);
        for (int fd : {go[0], go[1], ready[0], ready[1]}) close(fd);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

TEST_F(SharedMemoryTest, GrowableMemoryStartsZeroedAndGrowsInPowersOfTwo) {
    OwnedStatus status;
    GrowableSharedMemory memory("table", status);
    ASSERT_EQ(status.code, 0);
    ScopedLock guard(memory, status);
    ASSERT_EQ(memory.size(), 4096u);
    for (uint64_t i = 0; i < memory.size(); ++i) ASSERT_EQ(memory.data()[i], 0) << i;
    memory.data()[0] = 42;
    memory.ensureSize(4096, status);
    EXPECT_EQ(memory.size(), 4096u);
    // One byte over the present size doubles it to 8192, keeping the old contents and adding
    // zeros. A request for exactly 4096 left it as it was.
    memory.ensureSize(4097, status);
    EXPECT_EQ(memory.size(), 8192u);
    EXPECT_EQ(memory.data()[0], 42);
    EXPECT_EQ(memory.data()[4096], 0);
    // The next power of two would be 0x100000000, one more than 32 bits can hold, so the size
    // stops at 0xFFFFFFFF.
    memory.ensureSize(0x80000001ull, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(memory.size(), 0xFFFFFFFFull);
    EXPECT_EQ(memory.data()[0], 42);
    OwnedStatus tooLarge;
    // One byte past that limit is refused, and the memory keeps its size. The separate status
    // leaves the earlier one clean for the guard.
    memory.ensureSize(0x100000000ull, tooLarge);
    EXPECT_EQ(tooLarge.code, static_cast<int32_t>(0xBFFA0056));
    EXPECT_EQ(memory.size(), 0xFFFFFFFFull);
}

TEST_F(SharedMemoryTest, RoundsSizesUp) {
    OwnedStatus status;
    // Even a request for 0 gets the minimum of 4096.
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(0, status), 4096u);
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(4096, status), 4096u);
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(4097, status), 8192u);
    // A power of two stays as it is; from there up to 0xFFFFFFFF the result is the 32-bit limit.
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(0x80000000ull, status), 0x80000000ull);
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(0xFFFFFFFFull, status), 0xFFFFFFFFull);
    EXPECT_EQ(status.code, 0);
    // Too large a size yields 0 along with the error, so a caller must look at the status before
    // using the result.
    EXPECT_EQ(GrowableSharedMemory::roundUpSize(0x100000000ull, status), 0u);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA0056));
}

TEST_F(SharedMemoryTest, APeerFollowsGrowthAtItsNextLock) {
    int go[2];
    int ready[2];
    const pid_t child = inChild(
        [](int goFd, int readyFd) {
            vuerr::Status status;
            GrowableSharedMemory memory("table", status);
            {
                // The lock is released at the end of this block, before the ready byte, so that
                // the parent can take it while the child still has the memory open.
                ScopedLock guard(memory, status);
                memory.ensureSize(5000, status);
                // 5000 rounds up to 8192, and byte 4500 lies beyond the first 4096. The parent can
                // read the 7 there only if it maps the grown size.
                std::memset(memory.data() + 4500, 7, 10);
            }
            (void)!write(readyFd, "r", 1);
            char byte;
            (void)!read(goFd, &byte, 1);
            return status.code == 0 ? 0 : 1;
        },
        go, ready);
    OwnedStatus status;
    GrowableSharedMemory memory("table", status);  // not the first user: no reset
    {
        ScopedLock guard(memory, status);
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(memory.size(), 8192u);
        EXPECT_EQ(memory.data()[4500], 7);
    }
    EXPECT_EQ(finish(child, go, ready), 0);
}

// The inner scope ends the first use, growth to 16384 bytes included. With no user left, the next
// one counts as the first and gets 4096 zeroed bytes instead of the old size and the 9.
TEST_F(SharedMemoryTest, TheFirstUserOfALaterRunStartsAfresh) {
    {
        OwnedStatus status;
        GrowableSharedMemory memory("table", status);
        ScopedLock guard(memory, status);
        memory.ensureSize(9000, status);
        memory.data()[1] = 9;
    }
    OwnedStatus status;
    GrowableSharedMemory memory("table", status);
    ScopedLock guard(memory, status);
    EXPECT_EQ(memory.size(), 4096u);
    EXPECT_EQ(memory.data()[1], 0);
}

TEST_F(SharedMemoryTest, FixedMemoryKeepsAPeersValueAndRefusesToGrow) {
    int go[2];
    int ready[2];
    const pid_t child = inChild(
        [](int goFd, int readyFd) {
            vuerr::Status status;
            FixedSizeSharedMemory memory("word", 4, status);
            {
                ScopedLock guard(memory, status);
                // The parent must see these bytes: it opens the memory while the child has it
                // open, so it is not the first user and may not clear them.
                std::memcpy(memory.data(), "\x01\x02\x03\x04", 4);
            }
            (void)!write(readyFd, "r", 1);
            char byte;
            (void)!read(goFd, &byte, 1);
            return status.code == 0 ? 0 : 1;
        },
        go, ready);
    {
        OwnedStatus status;
        FixedSizeSharedMemory memory("word", 4, status);
        ScopedLock guard(memory, status);
        ASSERT_EQ(status.code, 0);
        EXPECT_EQ(std::memcmp(memory.data(), "\x01\x02\x03\x04", 4), 0);
        memory.ensureSize(4, status);
        EXPECT_EQ(status.code, 0);
        OwnedStatus grow;
        // A fixed memory accepts a request up to its own size and answers a larger one with an
        // error of its own, where the growable kind would extend.
        memory.ensureSize(5, grow);
        EXPECT_EQ(grow.code, -52002);
    }
    EXPECT_EQ(finish(child, go, ready), 0);

    // The child has ended and the block above has closed this process's memory, so this one is the
    // first user again and the child's bytes are gone.
    OwnedStatus status;
    FixedSizeSharedMemory alone("word", 4, status);
    ScopedLock guard(alone, status);
    EXPECT_EQ(std::memcmp(alone.data(), "\0\0\0\0", 4), 0);
}

// A fixed memory in use by another program and shorter than this one maps it
// (as a word memory of a build with a 4-byte word, against a 32-byte one) is
// refused, naming the file, both sizes and the likely cause; the program that
// maps it keeps its file as it was.
TEST_F(SharedMemoryTest, AShorterMemoryInUseIsRefusedNamingBothSizes) {
    int go[2];
    int ready[2];
    const pid_t child = inChild(
        [](int goFd, int readyFd) {
            vuerr::Status status;
            FixedSizeSharedMemory memory("word", 4, status);
            (void)!write(readyFd, "r", 1);
            char byte;
            (void)!read(goFd, &byte, 1);
            // Evaluated after the go byte, thus after the parent's refused attempt, and before the
            // status is released.
            const bool whole = status.code == 0 && memory.size() == 4;
            status.release();
            return whole ? 0 : 1;
        },
        go, ready);
    OwnedStatus status;
    FixedSizeSharedMemory memory("word", 32, status);
    struct stat info {};
    // The file is looked at while the child still has it open. Its 4 bytes show that the refused
    // opener did not stretch it to 32.
    const bool looked = stat((root_ + "/vu-davuv/shm/wordSharedMemory").c_str(), &info) == 0;
    // The child is ended before the checks on the error, so it is reaped whatever they find.
    EXPECT_EQ(finish(child, go, ready), 0);
    const auto raised = testing::readStatus(status);
    EXPECT_EQ(raised.code, -52008);
    EXPECT_EQ(raised.entries,
              std::vector<std::string>{
                  root_ + "/vu-davuv/shm/wordSharedMemory is in use by another program and 4 "
                          "bytes long, shorter than the 32 bytes this driver maps: it may have "
                          "been made by another version of the driver. Open the device when the "
                          "programs of that version have ended."});
    // A refused memory maps nothing, so data() is null and must not be used.
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_TRUE(looked);
    EXPECT_EQ(info.st_size, 4);
}

// A fixed memory's names go by the paths it was made under, also when the
// state folder would now be found elsewhere or not at all (as at a process's
// end, when what tells where it is may already be gone).
TEST_F(SharedMemoryTest, FixedMemoryRemovesTheNamesItWasMadeUnder) {
    const std::string elsewhere = root_ + "/elsewhere";
    // The first folder is never created here, and the second cannot be, since /proc takes no new
    // entries.
    for (const char* stateDir : {elsewhere.c_str(), "/proc/no-state-folder"}) {
        SCOPED_TRACE(stateDir);
        const std::string memoryFile = root_ + "/vu-davuv/shm/wordSharedMemory";
        const std::string lockFile = root_ + "/vu-davuv/lock/wordMutex";
        OwnedStatus status;
        FixedSizeSharedMemory memory("word", 4, status);
        ASSERT_EQ(status.code, 0);
        ASSERT_EQ(access(memoryFile.c_str(), F_OK), 0);
        // Switched only after the memory was made. If removeNames worked out the paths afresh, it
        // would look under stateDir and leave both files in root_.
        setSharedStateDirForTesting(stateDir);
        {
            ScopedLock guard(memory, status);
            memory.removeNames();
        }
        // Put back so that the next round makes its memory under root_ again.
        setSharedStateDirForTesting(root_.c_str());
        EXPECT_NE(access(memoryFile.c_str(), F_OK), 0);
        EXPECT_NE(access(lockFile.c_str(), F_OK), 0);
    }
}

// The child keeps the memory in use, so the parent is not its first user and reads the size word
// instead of resetting it. 12345 is neither a power of two nor the 32-bit limit, so the
// constructor fails and data() stays null.
TEST_F(SharedMemoryTest, ABadSizeWordIsNeverMapped) {
    int go[2];
    int ready[2];
    const pid_t child = inChild(
        [](int goFd, int readyFd) {
            vuerr::Status status;
            GrowableSharedMemory memory("table", status);
            (void)!write(readyFd, "r", 1);
            char byte;
            (void)!read(goFd, &byte, 1);
            status.release();
            return 0;
        },
        go, ready);
    // Write 12345 into the size file directly, as a damaged file would hold it.
    const std::string sizePath = root_ + "/vu-davuv/shm/tableGrowableSharedMemorySize";
    FILE* file = std::fopen(sizePath.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    const uint32_t bad = 12345;
    std::fwrite(&bad, sizeof bad, 1, file);
    std::fclose(file);
    OwnedStatus status;
    GrowableSharedMemory memory("table", status);
    EXPECT_EQ(status.code, static_cast<int32_t>(0xBFFA0013));
    EXPECT_EQ(memory.data(), nullptr);
    EXPECT_EQ(finish(child, go, ready), 0);
}

// Writes value into the size file of the growable memory "table" directly, as
// a damaged file would hold it.
void writeSizeWord(const std::string& root, uint32_t value) {
    const std::string sizePath = root + "/vu-davuv/shm/tableGrowableSharedMemorySize";
    // Mode "r+b" overwrites the word in place and fails if the file does not exist, so a wrong
    // path shows up instead of making a new file.
    FILE* file = std::fopen(sizePath.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(&value, sizeof value, 1, file);
    std::fclose(file);
}

TEST_F(SharedMemoryTest, ALockThatFailsAfterTakingTheMutexLeavesNothingLocked) {
    OwnedStatus status;
    GrowableSharedMemory memory("table", status);
    ASSERT_EQ(status.code, 0);
    writeSizeWord(root_, 12345);
    {
        OwnedStatus failed;
        ScopedLock guard(memory, failed);
        EXPECT_EQ(failed.code, static_cast<int32_t>(0xBFFA0013));
        // Locking takes the mutex first and then reads the size word, so a bad word is met with
        // the mutex held. The failed guard is still in scope here and in the child's check, which
        // shows that the failure itself frees the mutex, not the guard's destructor.
        EXPECT_FALSE(memory.isLocked());
        // Another process takes the memory's mutex at once.
        const pid_t child = fork();
        if (child == 0) {
            alarm(10);  // a lock left held ends the child with SIGALRM
            vuerr::Status own;
            // Opens the mutex by its name, the memory's name followed by "Mutex", without touching
            // the damaged size word.
            MutexCrossProcess mutex("tableMutex", own);
            mutex.lock(own);
            _exit(own.code == 0 && mutex.isLocked() ? 0 : 1);
        }
        int exit = 0;
        waitpid(child, &exit, 0);
        EXPECT_TRUE(WIFEXITED(exit) && WEXITSTATUS(exit) == 0) << exit;
    }
    // Once the word is sound again, this process locks and maps as before.
    writeSizeWord(root_, 4096);
    // Reuses the memory object whose lock failed: the failure must leave it able to lock and map
    // again.
    ScopedLock guard(memory, status);
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(memory.isLocked());
    EXPECT_EQ(memory.size(), 4096u);
}

}  // namespace
}  // namespace vuslid
