// Reader/writer lock of the session registries. Readers take precedence over a
// writer that waits (a reader may take it again inside its read); a writer
// must not take a read lock. Every lock of the process is held by the forking
// thread across a fork (holdAllForFork), so that a child never starts with a
// lock that a thread of its parent held: the child has no such thread. Its
// guards (ReadLock, WriteLock) count in the thread's locks of the fork order.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "support/vuapal/ForkOrderHolding.h"

namespace miivi {

class ReadWriteLock {
  public:
    ReadWriteLock() noexcept;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;
    ~ReadWriteLock();

    // Always a success: the lock needs nothing that can fail to be made.
    const nVUAPALS100::tStatus& creationStatus() const noexcept { return creationStatus_; }

    void lockRead() noexcept;
    void unlockRead() noexcept;
    void lockWrite() noexcept;
    void unlockWrite() noexcept;

    // The fork handlers' steps for every lock of the process, in the order
    // the locks were made: the forking thread takes each as a writer (so no
    // thread is inside one at the fork); the parent releases them; the child
    // makes them afresh, free.
    static void holdAllForFork() noexcept;
    static void releaseAllAfterFork() noexcept;
    static void renewAllInChild() noexcept;

  private:
    void renewInChild() noexcept;

    nVUAPALS100::tStatus creationStatus_;
    pthread_mutex_t mutex_ = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed_ = PTHREAD_COND_INITIALIZER;
    int32_t readers_ = 0;
    bool writing_ = false;
    // The process's locks, linked in the order made.
    ReadWriteLock* previous_ = nullptr;
    ReadWriteLock* next_ = nullptr;
};

class ReadLock {
  public:
    explicit ReadLock(ReadWriteLock& lock) noexcept : lock_(lock) {
        lock_.lockRead();
        nVUAPAL000::countForkOrderLockTaken();
    }
    ~ReadLock() {
        nVUAPAL000::countForkOrderLockReleased();
        lock_.unlockRead();
    }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

  private:
    ReadWriteLock& lock_;
};

class WriteLock {
  public:
    explicit WriteLock(ReadWriteLock& lock) noexcept : lock_(lock) {
        lock_.lockWrite();
        nVUAPAL000::countForkOrderLockTaken();
    }
    ~WriteLock() {
        nVUAPAL000::countForkOrderLockReleased();
        lock_.unlockWrite();
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

  private:
    ReadWriteLock& lock_;
};

}  // namespace miivi
