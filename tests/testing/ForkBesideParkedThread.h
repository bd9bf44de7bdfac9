// A fork made while another thread of the process is parked inside a lock,
// so that the fork's prepare handlers must wait for that thread: the one
// shape in which no thread starts or ends while the process forks. (A thread
// starting or ending then is inside the sanitized build's allocator, whose
// locks that runtime does not hold across a fork, and the child would wait
// for ever at its first allocation.)
//
// The parked thread starts before the fork and ends only after the fork has
// returned in the parent; it leaves its lock a moment after a prepare
// handler of the test's own (registered after the libraries' handlers, so
// run before them) has marked the fork begun.
#pragma once

#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace fork_test {

namespace detail {

struct ForkBesideParkedState {
    std::atomic<bool> forking{false};  // a fork of this fixture is under way
    std::atomic<bool> inside{false};   // the parked thread is inside its lock
    std::atomic<bool> begun{false};    // the fork has begun (prepare handlers run)
    std::atomic<bool> returned{false}; // the fork has returned in the parent
    std::atomic<bool> finished{false}; // the work ended without parking
};

inline ForkBesideParkedState& forkState() {
    static ForkBesideParkedState state;
    return state;
}

inline void markForkBegun() {
    if (forkState().forking) forkState().begun = true;
}

inline void sleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace detail

// Registers the test's prepare handler, once per process. Call it after the
// libraries whose handlers the fork must meet have loaded (the libraries a
// test program links load before it runs).
inline void registerForkMark() {
    static const bool registered = pthread_atfork(detail::markForkBegun, nullptr, nullptr) == 0;
    (void)registered;
}

// Called by the parked thread once it is inside its lock (directly or from a
// hook of the code under test): marks it there and returns pauseMs after the
// fork has begun, so that the fork's handlers are waiting for the lock when
// the thread leaves it.
inline void parkUntilTheFork(int pauseMs = 50) {
    detail::ForkBesideParkedState& state = detail::forkState();
    state.inside = true;
    while (!state.begun) detail::sleepMs(1);
    detail::sleepMs(pauseMs);
}

// Runs work on a thread of its own, which reaches parkUntilTheFork() inside
// the lock; forks once it is there, and the child ends by _exit(child()).
// The thread ends after the fork has returned here. Returns the child's pid,
// or -1 without forking when work ended without parking (its lock is not
// reached any more) or when the fork failed.
inline pid_t forkBesideParkedThread(const std::function<void()>& work,
                                    const std::function<int()>& child) {
    registerForkMark();
    detail::ForkBesideParkedState& state = detail::forkState();
    state.inside = false;
    state.begun = false;
    state.returned = false;
    state.finished = false;
    std::thread parked([&] {
        work();
        state.finished = true;
        while (!state.returned) detail::sleepMs(1);
    });
    while (!state.inside && !state.finished) detail::sleepMs(1);
    pid_t pid = -1;
    if (state.inside) {
        state.forking = true;
        pid = fork();
        if (pid == 0) _exit(child());
        state.forking = false;
    }
    state.returned = true;
    parked.join();
    return pid;
}

}  // namespace fork_test
