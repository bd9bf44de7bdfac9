// Reader/writer lock of the session registries: a recursive mutex guards the
// reader count, a counting semaphore is held by the writer or by the readers
// as a group. Readers take precedence; a writer must not take a read lock.
#pragma once

#include <cstdint>

#include "support/vuapal/ApalStatus.h"
#include "support/vuapal/Mutex.h"
#include "support/vuapal/Semaphore.h"

namespace miivi {

class ReadWriteLock {
  public:
    // The outcome of making the mutex and the semaphore is kept in
    // creationStatus(); the owner raises it.
    ReadWriteLock() noexcept;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;
    ~ReadWriteLock();

    const nVUAPALS100::tStatus& creationStatus() const noexcept { return creationStatus_; }

    void lockRead() noexcept;
    void unlockRead() noexcept;
    void lockWrite() noexcept;
    void unlockWrite() noexcept;

  private:
    nVUAPALS100::tStatus creationStatus_;
    int32_t readers_ = 0;
    nVUAPAL000::tMutex mutex_;
    nVUAPAL000::tSemaphore resource_;
};

class ReadLock {
  public:
    explicit ReadLock(ReadWriteLock& lock) noexcept : lock_(lock) { lock_.lockRead(); }
    ~ReadLock() { lock_.unlockRead(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;

  private:
    ReadWriteLock& lock_;
};

class WriteLock {
  public:
    explicit WriteLock(ReadWriteLock& lock) noexcept : lock_(lock) { lock_.lockWrite(); }
    ~WriteLock() { lock_.unlockWrite(); }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;

  private:
    ReadWriteLock& lock_;
};

}  // namespace miivi
