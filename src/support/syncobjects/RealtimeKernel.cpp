/*
 * Answers whether the kernel is real-time from the first byte of one flag file, and keeps the
 * first answer for the life of the process. An override path therefore counts only if it is stored
 * before that first answer.
 */
#include "support/syncobjects/RealtimeKernel.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>

namespace RedoZevu {

namespace {

constexpr const char* kSystemFlagFile = "/sys/kernel/realtime";
std::atomic<const char*> flagFileOverride{nullptr};

}  // namespace

bool RealtimeKernel::readFlagFile(const char* path) noexcept {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    // A flag file that is missing or cannot be opened counts as not real-time.
    if (fd < 0) return false;
    char first = '\0';
    const bool realtime = ::read(fd, &first, 1) == 1 && first == '1';
    ::close(fd);
    return realtime;
}

bool RealtimeKernel::detected() noexcept {
    // Thread-safe one-time initialisation: concurrent first callers read the file once.
    static const bool realtime = [] {
        const char* path = flagFileOverride.load();
        return readFlagFile(path != nullptr ? path : kSystemFlagFile);
    }();
    return realtime;
}

void RealtimeKernel::setFlagFileForTesting(const char* path) noexcept {
    flagFileOverride = path;
}

}  // namespace RedoZevu
