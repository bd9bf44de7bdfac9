// Forks while a thread waits for a session that another call holds across a
// long wait: the holder is a caller between LockSession and UnlockSession, or
// a fetch waiting for a trigger that never comes; the waiter reads an
// attribute of the same session, or exports its configuration (through the
// auxiliary library). The fork returns while the holder still holds the
// session (the waiter waits where a fork does not wait for it), the child
// opens, reads and closes a session of its own, and once the holder lets go
// the waiter's call succeeds. Each row is a process of its own with one fork;
// the holder lets go by itself after a few seconds, and a row whose process
// hangs (a fork that waits for the holder, which waits for the fork) is
// ended and fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ForkedSessions.h"
#include "HangWatch.h"
#include "vuDavuv3710.h"
#include "vuDavuv3710_aux.h"

namespace heldsession {
namespace {

using forksessions::kChildrenMayAllocate;

// How long the holder holds the session at most: far longer than a fork and
// the waiter's start take, 4 s stretched by the load (set by the test before
// its rows, which inherit it).
int holdSeconds = 4;

// A fetch's time-out passed before its records were acquired.
constexpr ViStatus kTimeOutPassed = static_cast<ViStatus>(0xBFFA2003);

using Clock = std::chrono::steady_clock;

using forksessions::readRate;

ViStatus openSession(const char* resource, ViSession* vi) {
    return forksessions::openSession(resource, forksessions::kSimulated, vi);
}

// What the holder's thread does with the session: hold(vi, held, letGo)
// marks held once the session is its own, and returns once letGo is set or
// holdSeconds have passed.
struct Holder {
    const char* name;
    std::function<ViStatus(ViSession, std::atomic<bool>&, std::atomic<bool>&)> hold;
};

const Holder kHolders[] = {
    {"a caller's lock",
     [](ViSession vi, std::atomic<bool>& held, std::atomic<bool>& letGo) {
         const ViStatus locked = vuDavuv3710_LockSession(vi, nullptr);
         held = true;
         const auto until = Clock::now() + std::chrono::seconds(holdSeconds);
         while (!letGo && Clock::now() < until)
             std::this_thread::sleep_for(std::chrono::milliseconds(5));
         if (locked >= 0) vuDavuv3710_UnlockSession(vi, nullptr);
         return locked;
     }},
    {"a fetch waiting for its trigger",
     [](ViSession vi, std::atomic<bool>& held, std::atomic<bool>&) {
         ViStatus status = vuDavuv3710_ConfigureVertical(vi, const_cast<ViChar*>("0"), 10.0, 0.0,
                                                         VUSCOPE_VAL_VERTICAL_COUPLING_DC, 1.0,
                                                         VI_TRUE);
         if (status >= 0) status = vuDavuv3710_ConfigureHorizontalTiming(vi, 1.0e9, 1000, 50.0, 1, VI_TRUE);
         if (status >= 0) status = vuDavuv3710_ConfigureTriggerSoftware(vi, 0.0, 0.0);
         if (status >= 0) status = vuDavuv3710_InitiateAcquisition(vi);
         held = true;
         if (status < 0) return status;
         std::vector<ViReal64> samples(1000);
         vu3710API_WaveformInfo info{};
         // No trigger comes: the fetch ends by its time-out.
         const ViStatus fetched = vuDavuv3710_Fetch(vi, const_cast<ViChar*>("0"), holdSeconds,
                                                    1000, samples.data(), &info);
         return fetched == kTimeOutPassed ? VI_SUCCESS : fetched;
     }},
};

// The waiter's call on the held session; at or above 0 when it succeeded.
struct Waiter {
    const char* name;
    ViStatus (*call)(ViSession);
};

const Waiter kWaiters[] = {
    {"an attribute read", readRate},
    {"an export of the configuration",
     [](ViSession vi) { return vuDavuv3710_ExportAttributeConfigurationBuffer(vi, 0, nullptr); }},
    {"the auxiliary library's export, called directly",
     [](ViSession vi) -> ViStatus { return vuDavuv3710_aux_ExportAttributeConfigurationBuffer(vi, 0, nullptr); }},
};

// The child: a session of its own, under an alarm (a hang's while, set by
// the test before its rows). 0 when all went well.
int childAlarmSeconds = 60;
int childOwnSession() {
    if (!kChildrenMayAllocate) return 0;
    alarm(static_cast<unsigned>(childAlarmSeconds));
    ViSession vi = 0;
    if (openSession("PXI1Slot9", &vi) < 0) return 1;
    if (readRate(vi) < 0) return 2;
    if (vuDavuv3710_close(vi) < 0) return 3;
    return 0;
}

// How a row ended, as its process's exit code.
enum RowEnd : int {
    kRowPassed = 0,
    kOpenFailed = 10,
    kChildFailed,
    kWaiterDidNotWait,
    kForkWaitedForHolder,
    kHolderFailed,
    kWaiterFailed,
    kCloseFailed,
    kForkFailed,
};

const char* rowEndText(int end) {
    switch (end) {
        case kOpenFailed: return "the session did not open";
        case kChildFailed: return "the child hung or failed with a session of its own";
        case kWaiterDidNotWait: return "the waiter did not wait for the holder";
        case kForkWaitedForHolder: return "the fork waited until the holder let the session go";
        case kHolderFailed: return "the holder's calls failed";
        case kWaiterFailed: return "the waiter's call failed";
        case kCloseFailed: return "the session did not close";
        case kForkFailed: return "fork failed";
        default: return "the row's process died";
    }
}

// One row, in a process of its own (a fork that waits for the holder, while
// the holder waits for the fork, hangs it): its end.
int runRow(const Holder& holder, const Waiter& waiter) {
    ViSession vi = 0;
    if (openSession("PXI1Slot3", &vi) != VI_SUCCESS) return kOpenFailed;
    std::atomic<bool> held{false};
    std::atomic<bool> letGo{false};
    std::atomic<bool> holderDone{false};
    ViStatus holderStatus = VI_SUCCESS;
    std::thread holding([&] {
        holderStatus = holder.hold(vi, held, letGo);
        holderDone = true;
    });
    while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // The holder is inside its wait, the waiter then inside its own.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::atomic<bool> waiterDone{false};
    ViStatus waiterStatus = VI_SUCCESS;
    std::thread waiting([&] {
        waiterStatus = waiter.call(vi);
        waiterDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const bool waiterWaited = !waiterDone;

    const pid_t pid = fork();
    if (pid == 0) _exit(childOwnSession());
    const bool stillHeld = !holderDone;
    letGo = true;
    holding.join();
    waiting.join();
    int status = 0;
    if (pid < 0) return kForkFailed;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return kChildFailed;
    if (!waiterWaited) return kWaiterDidNotWait;
    if (!stillHeld) return kForkWaitedForHolder;
    if (holderStatus < 0) return kHolderFailed;
    if (waiterStatus < 0) return kWaiterFailed;
    if (vuDavuv3710_close(vi) != VI_SUCCESS) return kCloseFailed;
    return kRowPassed;
}

TEST(ForksBesideAHeldSession, AForkGoesOnWhileACallWaitsForASessionAnotherCallHolds) {
    holdSeconds = forkstress::stretchedByTheLoad(4.0);
    childAlarmSeconds = forkstress::hangSeconds();
    for (const Holder& holder : kHolders) {
        for (const Waiter& waiter : kWaiters) {
            SCOPED_TRACE(std::string(waiter.name) + " waits for " + holder.name);
            std::fflush(nullptr);
            const pid_t row = fork();
            if (row == 0) _exit(runRow(holder, waiter));
            ASSERT_GT(row, 0);
            // Far beyond the row's own time (the holder's at most, twice).
            const auto until = Clock::now() + std::chrono::seconds(10 * holdSeconds);
            int status = 0;
            pid_t ended = 0;
            while ((ended = waitpid(row, &status, WNOHANG)) == 0 && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (ended == 0) {
                kill(row, SIGKILL);
                waitpid(row, &status, 0);
                ADD_FAILURE() << "the row hung: its fork waited for the holder, which waited "
                                 "for the fork";
                continue;
            }
            const int end = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            EXPECT_EQ(end, kRowPassed) << rowEndText(end);
        }
    }
}

}  // namespace
}  // namespace heldsession
