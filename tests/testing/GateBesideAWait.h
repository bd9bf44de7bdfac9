// The library's fork gate beside a thread: whether a fork waits for a thread
// inside an export, and whether a thread's blocking wait leaves the gate.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "support/vuapal/ForkGate.h"
#include "testing/ForkBesideParkedThread.h"
#include "testing/ScopedAlarm.h"

namespace fork_test {

namespace detail {
inline std::atomic<bool> parkNextEntry{false};
inline std::atomic<bool> leftTheEntry{false};
}  // namespace detail

// Forks (with the library's fork handlers) while a thread running call, an
// export, is parked where it entered the library's gate: the fork must wait
// until the thread has left the gate, so that the child finds the thread
// past its entry.
inline void expectForkWaitsForAThreadInside(const std::function<void()>& call) {
    detail::leftTheEntry = false;
    detail::parkNextEntry = true;
    nVUAPAL000::libraryForkGate.setEntryHook([] {
        if (!detail::parkNextEntry.exchange(false)) return;  // the parked thread's entry only
        parkUntilTheFork();
        detail::leftTheEntry = true;
    });
    const pid_t pid =
        forkBesideParkedThread(call, [] { return detail::leftTheEntry ? 0 : 1; });
    nVUAPAL000::libraryForkGate.setEntryHook(nullptr);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the child was forked while the thread was inside the export (" << status << ")";
}

// Whether a thread's blocking wait leaves the gate: the waiting thread enters
// the gate (as an export does) and starts the wait; once it waits, another
// thread holds the gate for a fork, as the library's fork handlers do, which
// must go through within ten seconds while the wait goes on; then the wait
// is ended.

struct BlockingWait {
    const char* what;
    // Runs the wait on the waiting thread, inside the gate.
    std::function<void()> wait;
    // Whether the waiting thread waits now.
    std::function<bool()> waiting;
    // Ends the wait.
    std::function<void()> end;
};

inline void expectForkGoesOnBeside(const BlockingWait& blocking) {
    SCOPED_TRACE(blocking.what);
    const ScopedAlarm alarm(60);
    const auto pause = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    std::thread waiter([&] {
        const nVUAPAL000::ForkGatePass inside;
        blocking.wait();
    });
    while (!blocking.waiting()) pause(1);
    pause(20);  // well inside the wait
    std::atomic<bool> held{false};
    std::thread forking([&] {
        nVUAPAL000::libraryForkGate.holdForFork();
        held = true;
        nVUAPAL000::libraryForkGate.releaseAfterFork();
    });
    for (int ms = 0; ms < 10000 && !held; ++ms) pause(1);
    EXPECT_TRUE(held) << "the fork waited for the thread in its wait";
    blocking.end();
    waiter.join();
    forking.join();
}

}  // namespace fork_test
