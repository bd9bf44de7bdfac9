// Forks beside a thread that loops a kind of driver call: opens and closes
// of the process's only simulated session, opens and closes of the board
// (AnyProcess), reads of an attribute of two sessions in turn, exports of a
// session's attribute configuration. Each row is a stress process of its
// own: its thread loops the calls while its main thread forks a fixed number
// of children, three alive at a time; each child opens a session of its own
// (the board in the board's row), reads an attribute, closes it and asks for
// the local time. A child that has not ended within the hang bound, a fork
// that has not returned within it, and a loop that makes no call within it
// are hangs: the hung thread's stack is named, the process ends, the row
// fails. The number of forks is fixed; only the hang bound follows the load
// (HangWatch.h). With AddressSanitizer the children end at once (its
// allocator is not held across a fork): the rows then hold the parent's
// forks alone.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "HangWatch.h"
#include "ForkedSessions.h"
#include "testing/AddressSanitizer.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710Attributes.h"

namespace sessionloops {
namespace {

using forksessions::kChildrenMayAllocate;

constexpr int kForks = 400;
constexpr int kChildrenAlive = 3;

using forksessions::kBoard;
using forksessions::kSimulated;
using forksessions::openSession;
using forksessions::readRate;
using forkstress::secondsNow;

// What a stress process shows the test, in memory they share.
struct Board {
    std::atomic<unsigned long> loopCalls;  // the looping thread's calls made
    std::atomic<pid_t> loopThread;         // its thread id
    std::atomic<double> forkingSince;      // 0 unless the main thread is inside fork()
    std::atomic<int> forked;
    std::atomic<int> hungChild;  // pid of a child found hung (0: none)
    std::atomic<int> failedChildren;
    std::atomic<int> failedCalls;  // of the looping thread, where every call must succeed
};
static_assert(std::atomic<double>::is_always_lock_free);

Board* board = nullptr;

// A row: what the process opens first (its sessions, up to two), one turn
// of the looping thread's calls (their status: below 0 is a failure), and
// what the children open; whether every call of the loop and of the
// children must succeed.
struct Row {
    const char* name;
    int sessions;
    ViStatus (*turn)(const ViSession* sessions);
    bool everyCallSucceeds;
    const char* childResource;
    const char* childOptions;
};

ViStatus openAndClose(const char* options) {
    ViSession vi = VI_NULL;
    const ViStatus opened = openSession("PXI1Slot2", options, &vi);
    if (opened < 0) return opened;
    return vuDavuv3710_close(vi);
}

const Row kRows[] = {
    {"CloseLoopOfTheOnlySimulatedSession", 0,
     [](const ViSession*) { return openAndClose(kSimulated); }, true, "PXI1Slot9", kSimulated},
    // The children's opens of the board close the looping thread's session
    // and each other's (and its opens theirs): the calls' results are not
    // the row's concern, their ends are.
    {"CloseLoopOnTheBoard", 0, [](const ViSession*) { return openAndClose(kBoard); }, false,
     "PXI1Slot2", kBoard},
    {"AttributeReadsOfTwoSessionsInTurn", 2,
     [](const ViSession* sessions) {
         const ViStatus first = readRate(sessions[0]);
         return first < 0 ? first : readRate(sessions[1]);
     },
     true, "PXI1Slot9", kSimulated},
    {"ExportLoop", 1,
     [](const ViSession* sessions) {
         const ViStatus needed =
             vuDavuv3710_ExportAttributeConfigurationBuffer(sessions[0], 0, nullptr);
         if (needed <= 0) return needed < 0 ? needed : ViStatus{-1};
         std::vector<ViInt8> buffer(static_cast<size_t>(needed));
         return vuDavuv3710_ExportAttributeConfigurationBuffer(sessions[0], needed, buffer.data());
     },
     true, "PXI1Slot9", kSimulated},
};

void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

// A child's work: a session of its own opened, read and closed, then the
// local time; 0 when all of it succeeded (or ended, where the row's calls
// need not succeed). Ends at once where it may not allocate.
[[noreturn]] void childWork(const Row& row) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (!kChildrenMayAllocate) _exit(0);
    int failed = 0;
    ViSession vi = VI_NULL;
    if (openSession(row.childResource, row.childOptions, &vi) < 0) {
        failed = 2;
    } else {
        if (readRate(vi) < 0) failed |= 4;
        if (vuDavuv3710_close(vi) < 0) failed |= 8;
    }
    const time_t now = time(nullptr);
    tm local{};
    if (localtime_r(&now, &local) == nullptr) failed |= 16;
    _exit(row.everyCallSucceeds ? failed : 0);
}

// The stress process: opens the row's sessions, starts the looping thread,
// forks kForks children (kChildrenAlive at a time), each watched for bound
// seconds, and ends with 0 when nothing failed (1 otherwise).
[[noreturn]] void stressProcess(const Row& row, int bound) {
    forkstress::stackOnSignal();
    ViSession sessions[2] = {VI_NULL, VI_NULL};
    for (int i = 0; i < row.sessions; ++i) {
        const char* resources[] = {"PXI1Slot3", "PXI1Slot4"};
        if (openSession(resources[i], kSimulated, &sessions[i]) < 0) _exit(1);
    }
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        board->loopThread = static_cast<pid_t>(syscall(SYS_gettid));
        while (!stop) {
            if (row.turn(sessions) < 0 && row.everyCallSucceeds) board->failedCalls.fetch_add(1);
            board->loopCalls.fetch_add(1);
        }
    });
    struct Alive {
        pid_t pid;
        double since;
    };
    std::vector<Alive> alive;
    int forked = 0;
    bool hung = false;
    while (!hung && (forked < kForks || !alive.empty())) {
        for (auto child = alive.begin(); child != alive.end();) {
            int status = 0;
            const pid_t ended = waitpid(child->pid, &status, WNOHANG);
            if (ended == child->pid) {
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                    board->failedChildren.fetch_add(1);
                    std::fprintf(stderr, "a child ended with status %d\n", status);
                }
                child = alive.erase(child);
            } else if (secondsNow() - child->since > bound) {
                board->hungChild = child->pid;
                forkstress::askForStack(child->pid, child->pid);
                hung = true;
                break;
            } else {
                ++child;
            }
        }
        if (hung) break;
        if (forked < kForks && static_cast<int>(alive.size()) < kChildrenAlive) {
            board->forkingSince = secondsNow();
            const pid_t pid = fork();
            if (pid == 0) childWork(row);
            board->forkingSince = 0.0;
            if (pid < 0) break;
            alive.push_back({pid, secondsNow()});
            board->forked = ++forked;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    for (const Alive& child : alive) kill(child.pid, SIGKILL);
    for (const Alive& child : alive) waitpid(child.pid, nullptr, 0);
    stop = true;
    loop.join();
    for (int i = 0; i < row.sessions; ++i) vuDavuv3710_close(sessions[i]);
    const bool failed = hung || forked < kForks || board->failedChildren > 0 ||
                        board->failedCalls > 0;
    _exit(failed ? 1 : 0);
}

class ForksBesideSessionLoops : public ::testing::TestWithParam<Row> {
  protected:
    void SetUp() override {
        memory_ = mmap(nullptr, sizeof(Board), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                       -1, 0);
        ASSERT_NE(memory_, MAP_FAILED);
        board = new (memory_) Board{};
        stacks_ = forkstress::makeStackFile();
    }
    void TearDown() override {
        if (stacks_ >= 0) close(stacks_);
        if (memory_ != MAP_FAILED) munmap(memory_, sizeof(Board));
        board = nullptr;
    }

    void* memory_ = MAP_FAILED;
    int stacks_ = -1;
};

TEST_P(ForksBesideSessionLoops, EveryChildAndEveryForkEndsWhileAnotherThreadLoopsItsCalls) {
    const Row& row = GetParam();
    const int bound = forkstress::hangSeconds();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        stressProcess(row, bound);
    }
    setpgid(pid, pid);
    // The process's own forks and its loop, watched here; its children, there.
    std::string hung;
    unsigned long callsSeen = 0;
    double callsSince = secondsNow();
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) break;
        ASSERT_EQ(ended, 0);
        const double now = secondsNow();
        const double forking = board->forkingSince.load();
        const unsigned long calls = board->loopCalls.load();
        if (calls != callsSeen) {
            callsSeen = calls;
            callsSince = now;
        }
        if (forking > 0.0 && now - forking > bound) {
            hung = "its fork did not return within " + std::to_string(bound) + " s";
        } else if (board->loopThread != 0 && now - callsSince > bound) {
            hung = "its looping thread made no call for " + std::to_string(bound) + " s";
        }
        if (!hung.empty()) {
            forkstress::askForStack(pid, pid);
            if (board->loopThread != 0) forkstress::askForStack(pid, board->loopThread);
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (board->hungChild != 0)
        hung = "a child did not end within " + std::to_string(bound) + " s";
    EXPECT_TRUE(hung.empty()) << row.name << ": " << hung << " (after " << board->forked
                              << " forks, " << board->loopCalls << " calls of the loop); "
                              << "the stacks:\n"
                              << forkstress::takeStacks(stacks_);
    if (!hung.empty()) return;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << row.name << ": " << board->failedChildren << " children and " << board->failedCalls
        << " calls of the loop failed, " << board->forked << " of " << kForks << " forked";
}

INSTANTIATE_TEST_SUITE_P(Rows, ForksBesideSessionLoops, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace sessionloops
