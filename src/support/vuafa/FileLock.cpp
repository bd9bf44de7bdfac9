/*
 * Takes and drops whole-file flock locks on a descriptor borrowed from a stdio stream. The locking
 * calls report failure through the status and do nothing when it already holds an error, while
 * unlocking hands back the raw system result.
 */
#include "support/vuafa/FileLock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "support/status/Exception.h"

namespace vuafa {

void FileLock::attach(Descriptor& outFd, FILE* stream, vuerr::Status& status) noexcept {
    outFd = status.isError() || stream == nullptr ? -1 : fileno(stream);
}

namespace {

// A signal can interrupt flock while it waits, so EINTR alone repeats the call. Other failures
// return with errno still set, which the callers rely on.
int lockRetried(int fd, int operation) noexcept {
    int result;
    while ((result = flock(fd, operation)) != 0 && errno == EINTR) {
    }
    return result;
}

void raiseLockFault(vuerr::Status& status) noexcept {
    // Built first, before the status calls below can change errno.
    const vuerr::ErrnoInfo error;
    if (status.setCodeWithContext(vuerr::kOsFault, VUERR_CONTEXT_CODE("vuapalerr_osFault"))) {
        auto writer = vuerr::StatusContextWriter::openForStatus(status);
        vuerr::addErrnoContext(writer, error);
    }
}

}  // namespace

void FileLock::lockExclusive(Descriptor fd, vuerr::Status& status) noexcept {
    if (status.isError()) return;
    if (lockRetried(fd, LOCK_EX) != 0) raiseLockFault(status);
}

bool FileLock::lockExclusiveFor(Descriptor fd, uint32_t milliseconds,
                                vuerr::Status& status) noexcept {
    using Clock = std::chrono::steady_clock;
    if (status.isError()) return false;
    // The system offers no bounded wait for a file lock: it is tried again
    // every millisecond until the time runs out.
    const auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        if (lockRetried(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK) {
            raiseLockFault(status);
            return false;
        }
        const auto now = Clock::now();
        // Checked only after a failed try, so a wait of 0 still makes one attempt.
        if (now >= deadline) {
            status.setCode(vuerr::kWaitTimedOut);
            return false;
        }
        // The last sleep is cut to the time left, and one more try follows it before the wait
        // times out.
        std::this_thread::sleep_for(
            std::min<Clock::duration>(deadline - now, std::chrono::milliseconds(1)));
    }
}

int FileLock::unlock(Descriptor fd) noexcept {
    return lockRetried(fd, LOCK_UN);
}

void FileLock::release(Descriptor /*fd*/) noexcept {}

}  // namespace vuafa
