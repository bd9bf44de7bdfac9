// A process-wide lock of a library's fork order that the library's fork
// handlers hold across a fork: callers enter it (alone, or shared with other
// callers), the forking thread holds it alone before the fork, releases it in
// the parent after and makes it afresh in the child. Each entry counts in the
// calling thread's locks of the fork order (ForkOrderHolding.h).
#pragma once

#include <pthread.h>

#include <atomic>

namespace nVUAPAL000 {

class ForkHeldLock {
  public:
    constexpr ForkHeldLock() noexcept = default;
    ForkHeldLock(const ForkHeldLock&) = delete;
    ForkHeldLock& operator=(const ForkHeldLock&) = delete;

    // Waits for the lock, alone or beside the other shared holders; then
    // runs the test hook, if one is set.
    void enter() noexcept;
    void enterShared() noexcept;
    void leave() noexcept;

    // The fork handlers' part.
    void holdForFork() noexcept;
    void releaseAfterFork() noexcept;
    void renewInChild() noexcept;

    // A test seam: called by each caller just after it has entered (none
    // when null).
    void setEntryHook(void (*hook)()) noexcept;

  private:
    void entered() noexcept;

    // Shared holders are preferred (the default): a shared holder that waits
    // for another's pass is never kept out by a fork that waits for the first.
    pthread_rwlock_t lock_ = PTHREAD_RWLOCK_INITIALIZER;
    std::atomic<void (*)()> entryHook_{nullptr};
};

// Inside a ForkHeldLock, alone, for its lifetime.
class ForkHeldLockEntry {
  public:
    explicit ForkHeldLockEntry(ForkHeldLock& lock) noexcept : lock_(lock) { lock_.enter(); }
    ~ForkHeldLockEntry() { lock_.leave(); }
    ForkHeldLockEntry(const ForkHeldLockEntry&) = delete;
    ForkHeldLockEntry& operator=(const ForkHeldLockEntry&) = delete;

  private:
    ForkHeldLock& lock_;
};

}  // namespace nVUAPAL000
