// What every named shared memory has: the cross-process mutex "<name>Mutex"
// that is its lock, and the mapped region of its contents.
#pragma once

#include <memory>

#include "vuslid/MutexCrossProcess.h"
#include "vuslid/SharedMemoryInterface.h"
#include "vuslid/SharedRegion.h"

namespace vuslid {

class NamedSharedMemory : public SharedMemoryInterface {
  public:
    NamedSharedMemory(const NamedSharedMemory&) = delete;
    NamedSharedMemory& operator=(const NamedSharedMemory&) = delete;

    // Takes the mutex, then does what the memory needs under it (afterLock);
    // when that fails the mutex is released again before the error is reported.
    void lock(vuerr::Status& status) override;
    // As lock, waiting at most milliseconds for the mutex (see
    // MutexCrossProcess::lockFor): false with -52007 when the time runs out.
    bool lockFor(uint32_t milliseconds, vuerr::Status& status);
    void unlock() override;
    bool isLocked() override;
    uint8_t* data() override { return static_cast<uint8_t*>(contents_.address); }
    uint64_t size() override { return contents_.length; }

    // Whether the memory was to be opened only when it exists and does not.
    bool missing() const noexcept { return missing_; }

  protected:
    NamedSharedMemory() noexcept : maker_(OwningProcess::current()) {}
    // Creates the mutex "<name>Mutex"; false (0xBFFA0056 without memory, or the
    // mutex's own error) when it is not usable.
    // With mustExist a missing lock file is not created: false, missing() true
    // and status clean.
    bool createMutex(const char* name, vuerr::Status& status, bool mustExist = false);
    // Runs with the mutex just taken; an error in status makes the lock fail.
    virtual void afterLock(vuerr::Status&) {}

    std::unique_ptr<MutexCrossProcess> mutex_;
    SharedRegion contents_;
    bool missing_ = false;
    // A process forked from the maker never takes the memory's lock at the
    // end: its descriptor shares the maker's, whose lock it would release.
    OwningProcess maker_;

  private:
    // With the mutex just taken (unless status holds an error): afterLock.
    bool lockTaken(vuerr::Status& status);
};

}  // namespace vuslid
