// A fork beside a thread parked inside a seam below the libraries (a hook of
// a platform stand-in, or of the C library's time()), run twice: with the
// stand-ins' fork handlers, and with them switched off, where the libraries
// alone must keep the fork waiting. It passes when the thread had left the
// seam by the time the fork returned (a parent handler of its own,
// registered after every library's, so run last, looks) and the child ended
// with 0. The seam's hook calls leaveTheSeam() as the thread leaves it.
#pragma once

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/wait.h>

#include <atomic>
#include <functional>
#include <string>

#include "testing/ForkBesideParkedThread.h"
#include "vu_standin_fork.h"

namespace fork_test {

namespace detail {
inline std::atomic<bool>& seamLeft() {
    static std::atomic<bool> left{false};
    return left;
}
// Whether the thread had left the seam when the last fork returned (-1: no fork looked).
inline std::atomic<int>& leftWhenTheForkReturned() {
    static std::atomic<int> left{-1};
    return left;
}
inline void noteTheSeamAsTheForkReturns() {
    leftWhenTheForkReturned() = seamLeft() ? 1 : 0;
}
}  // namespace detail

inline void leaveTheSeam() {
    detail::seamLeft() = true;
}

// work runs on a thread of its own and reaches the seam (armed by work);
// the child runs child; meaning explains the child's exit codes.
inline void expectTheForkWaitsForTheSeam(const std::function<void()>& work,
                                         const std::function<int()>& child,
                                         const std::string& meaning) {
    static const bool registered =
        pthread_atfork(nullptr, detail::noteTheSeamAsTheForkReturns, nullptr) == 0;
    ASSERT_TRUE(registered);
    for (const bool handlersOn : {true, false}) {
        SCOPED_TRACE(handlersOn ? "with the stand-ins' fork handlers"
                                : "with the stand-ins' fork handlers switched off");
        vu_standin_fork_set_handlers(handlersOn ? 1 : 0);
        detail::seamLeft() = false;
        detail::leftWhenTheForkReturned() = -1;
        const pid_t pid = forkBesideParkedThread(work, child);
        vu_standin_fork_set_handlers(1);
        ASSERT_GT(pid, 0) << "no thread came by the seam";
        EXPECT_EQ(detail::leftWhenTheForkReturned().load(), 1)
            << "the fork returned while the thread was still inside the seam";
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                    : "ended with " + std::to_string(WEXITSTATUS(status)))
            << " (14: it hung; " << meaning << ")";
    }
}

}  // namespace fork_test
