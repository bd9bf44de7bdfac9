// A forked child that closes a session it inherited from its parent (the
// build tree's real device, on the board model) only forgets it: the close
// succeeds without a single call to the board, the handle is then unknown
// there, and the parent's session goes on; also when a thread of the parent
// was inside a call on that session at the fork (the child, which has no such
// thread, still closes it and opens sessions of its own), or inside the IVI
// engine's disposal of a session (the child still opens the real device and
// a simulated session; a parked open would race the fork with the engine
// calls it makes after the engine's creation of the session).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "SessionErrorText.h"
#include "TestDevices.h"
#include "WaitingFetch.h"
#include "ivi_standin.h"
#include "testing/ForkBesideParkedThread.h"
#include "vuDavuv3710.h"
#include "vufpgamodel/Board.h"

namespace {

constexpr ViStatus kInvalidSession = static_cast<ViStatus>(0xBFFA1190u);

// Waits for a forked child, which reports each step it finished as a letter
// on stepsFd, and expects it to have ended with 0: a failure names the steps
// done (legend says what each letter is) and what its code means (codes).
void expectChildDone(pid_t pid, int stepsFd, const char* legend, const char* codes) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    char done[4] = {};
    const ssize_t stepsDone = read(stepsFd, done, 3);
    close(stepsFd);
    EXPECT_TRUE(WIFEXITED(status))
        << "ended by signal " << WTERMSIG(status) << " (14: it hung) after steps '"
        << std::string(done, stepsDone > 0 ? stepsDone : 0) << "' (" << legend << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0) << codes;
}

TEST(InheritedSessionClose, AChildsCloseOfItsParentsSessionTouchesNothingOfTheDevice) {
    TestDeviceSession session(kBoardModelDevice);
    ASSERT_NE(session.vi, VI_NULL);
    const ViSession vi = session.vi;
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);
        vufpgamodel::Board& board = vufpgamodel::Board::instance();
        const uint64_t before = board.totalCalls();
        int code = 0;
        if (vuDavuv3710_close(vi) != 0) code |= 1;
        if (board.totalCalls() != before) code |= 2;
        if (vuDavuv3710_close(vi) != kInvalidSession) code |= 4;
        if (vuDavuv3710_Commit(vi) != kInvalidSession) code |= 4;
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the close failed, 2: it called the board, "
                                         "4: the handle was still known";
    // The parent's session goes on.
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, 1e9));
}

TEST(InheritedSessionClose, AChildClosesASessionThatAParentsThreadWasUsingAtTheFork) {
    TestDeviceSession session(kBoardModelDevice);
    ASSERT_NE(session.vi, VI_NULL);
    const ViSession vi = session.vi;
    // The thread waits inside the fetch, holding the session, for a trigger
    // that never comes (one second, once).
    WaitingFetch fetch;
    ASSERT_NO_FATAL_FAILURE(fetch.start(vi, 1.0, std::chrono::milliseconds(200)));
    int steps[2];
    ASSERT_EQ(pipe(steps), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // The inherited session's close makes no engine call: two seconds.
        // The child's own session is a whole open and close, which a loaded
        // machine stretches in a sanitized build: ten.
        alarm(2);
        const auto step = [&](char done) { (void)!write(steps[1], &done, 1); };
        int code = 0;
        if (vuDavuv3710_close(vi) != 0) code |= 1;
        if (vuDavuv3710_close(vi) != kInvalidSession) code |= 2;
        if (vuDavuv3710_Commit(vi) != kInvalidSession) code |= 2;
        step('c');
        alarm(10);
        ViSession own = VI_NULL;
        if (vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE, VI_FALSE,
                                        kSimulatedDevice.options, &own) != 0)
            code |= 4;
        step('o');
        if (own != VI_NULL && vuDavuv3710_close(own) != 0) code |= 4;
        step('e');
        // Left by _exit: the parent's thread's call left what its stack held.
        _exit(code);
    }
    close(steps[1]);
    fetch.join();
    ASSERT_GT(pid, 0);
    expectChildDone(
        pid, steps[0], "c: the inherited close, o: its own open, e: its close",
        "1: the close failed, 2: the handle was still known, 4: its own session failed");
    EXPECT_EQ(vuDavuv3710_Abort(vi), 0);
    ASSERT_NO_FATAL_FAILURE(acquireOneRecord(vi, "0", 1000, 1e9));
}

// Parks the thread that armed it inside the engine's session table (the
// stand-in's hook runs with its lock held) until a moment after the fork has
// begun: the close's disposal of the session, its last engine call.
std::atomic<bool> parkInEngine{false};

void parkInsideEngine() {
    if (!parkInEngine.exchange(false)) return;
    fork_test::parkUntilTheFork(100);
}

TEST(InheritedSessionClose, AChildOpensTheDeviceWhileAParentsThreadWasInsideTheEnginesClose) {
    expectStandInEnvironment();
    resetStandIns();
    struct Hooked {
        Hooked() { IviStandIn_SetRegistryHook(parkInsideEngine); }
        ~Hooked() {
            IviStandIn_SetRegistryHook(nullptr);
            resetStandIns();
        }
    } hooked;
    {
        ViSession inherited = VI_NULL;
        ViSession parked = VI_NULL;
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot8"), VI_FALSE, VI_FALSE,
                                              kSimulatedDevice.options, &inherited),
                  0);
        ASSERT_EQ(vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot9"), VI_FALSE, VI_FALSE,
                                              kSimulatedDevice.options, &parked),
                  0);
        int steps[2];
        ASSERT_EQ(pipe(steps), 0);
        const auto child = [&] {
            const auto step = [&](char done) { (void)!write(steps[1], &done, 1); };
            int code = 0;
            alarm(2);
            if (vuDavuv3710_close(inherited) != 0) code |= 1;
            step('c');
            // Each whole open and close, which a loaded machine stretches in
            // a sanitized build: ten seconds.
            alarm(10);
            ViSession own = VI_NULL;
            if (vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot7"), VI_FALSE, VI_FALSE,
                                            kSimulatedDevice.options, &own) != 0 ||
                vuDavuv3710_close(own) != 0)
                code |= 2;
            step('s');
            alarm(10);
            if (vuDavuv3710_InitWithOptions(const_cast<ViRsrc>("PXI1Slot2"), VI_FALSE, VI_TRUE,
                                            kBoardModelDevice.options, &own) != 0 ||
                vuDavuv3710_close(own) != 0)
                code |= 4;
            step('r');
            // Ended by _exit: the parked thread's call left what its stack held.
            return code;
        };
        // The fork waits for the parked thread, which lets go a moment after.
        const pid_t pid = fork_test::forkBesideParkedThread(
            [&] {
                parkInEngine = true;
                EXPECT_EQ(vuDavuv3710_close(parked), 0);
            },
            child);
        close(steps[1]);
        ASSERT_GT(pid, 0);
        expectChildDone(
            pid, steps[0], "c: the inherited close, s: a simulated session, r: the real device",
            "1: the inherited close failed, 2: the simulated session failed, 4: the real "
            "device's");
        EXPECT_EQ(vuDavuv3710_close(inherited), 0);
    }
}

}  // namespace
