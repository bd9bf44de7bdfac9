// POSIX semaphore, named or unnamed, whose failures are reported as platform
// status codes. Every open and close of a named one runs inside one
// process-wide lock of the library (the C library's own lock over its mapped
// named semaphores is not renewed in a forked child): the library that opens
// named semaphores holds that lock across a fork through its fork handlers.
#pragma once

#include <semaphore.h>

#include <cstdint>
#include <ctime>

#include "support/vuapal/ApalStatus.h"

namespace nVUAPAL000 {

// The CLOCK_REALTIME time timeoutMs from now: the deadline that the system's
// timed waits (semaphores, mutexes) take.
timespec deadlineAfter(uint32_t timeoutMs) noexcept;

class tSemaphore {
  public:
    // Modes of open for a named semaphore.
    enum Mode : int32_t {
        kOpenExisting = 0,
        kOpenOrCreate = 1,
        kCreateExclusive = 2,  // and unlink the name at close
    };
    static constexpr uint32_t kWaitForever = 0xFFFFFFFF;
    // Longest accepted name (without the leading '/').
    static constexpr size_t kMaxNameLength = 249;

    tSemaphore() noexcept = default;
    tSemaphore(const tSemaphore&) = delete;
    tSemaphore& operator=(const tSemaphore&) = delete;
    ~tSemaphore() { close(); }

    // Opens the system semaphore "/" + name, made with permissions (0660 by
    // default; the umask applies); a null name makes an unnamed semaphore
    // private to this process. Mode is ignored then.
    void open(uint32_t initialCount, const char* name, int32_t mode, nVUAPALS100::tStatus& status,
              uint32_t permissions = 0660) noexcept;
    // timeoutMs 0 tries once, kWaitForever blocks, anything else waits until a
    // deadline on the real-time clock. True when the semaphore was taken.
    bool wait(uint32_t timeoutMs, nVUAPALS100::tStatus& status) noexcept;
    // The same wait, with no status: 0 when taken, else the errno of the
    // failure (ETIMEDOUT for a time-out). Builds nothing on the heap.
    int timedWait(uint32_t timeoutMs) noexcept;
    // Blocks until taken; 0 on success.
    int waitForever() noexcept;
    int post() noexcept;
    // Closes (or destroys) the semaphore, unlinks a marked name and frees it.
    void close() noexcept;
    // Unlinks the name now and drops the mark.
    void unlink() noexcept;
    // Drops the mark: close leaves the name.
    void keepName() noexcept { unlinkOnClose_ = false; }

    bool isOpen() const noexcept { return handle_ != nullptr; }
    const char* systemName() const noexcept { return name_; }

  private:
    sem_t storage_{};
    sem_t* handle_ = nullptr;
    char* name_ = nullptr;
    bool unlinkOnClose_ = false;
};

// The fork handlers' part: hold the lock around the named semaphores' opens
// and closes before the fork, release it in the parent after, make it
// afresh in the child. Its holder takes no other lock.
void holdNamedSemaphoresForFork() noexcept;
void releaseNamedSemaphoresAfterFork() noexcept;
void renewNamedSemaphoresInChild() noexcept;

// A test seam: called by each thread that has just taken that lock, before
// its sem_open or sem_close (none when null).
void setNamedSemaphoreHook(void (*hook)()) noexcept;

}  // namespace nVUAPAL000
