// Advisory whole-file lock on the descriptor of an open stdio stream.
#pragma once

#include <cstdint>
#include <cstdio>

#include "support/status/Status.h"

namespace vuafa {

class FileLock {
  public:
    using Descriptor = int32_t;  // -1 when none

    // outFd = the stream's descriptor, or -1 when status holds an error.
    static void attach(Descriptor& outFd, FILE* stream, vuerr::Status& status) noexcept;
    // Takes an exclusive lock on the whole file, waiting for it; -52008 on failure.
    static void lockExclusive(Descriptor fd, vuerr::Status& status) noexcept;
    // As lockExclusive, but waits at most milliseconds for another holder to
    // release it (0 tries once): false with -52007 when the time runs out.
    static bool lockExclusiveFor(Descriptor fd, uint32_t milliseconds,
                                 vuerr::Status& status) noexcept;
    // Releases the lock; returns the system result.
    static int unlock(Descriptor fd) noexcept;
    // Nothing to release for a descriptor taken from a stream (the stream owns it).
    static void release(Descriptor fd) noexcept;
};

}  // namespace vuafa
