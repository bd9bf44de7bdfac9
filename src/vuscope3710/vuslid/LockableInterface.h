// Objects that can be locked (the cross-process mutex, the shared session
// table, shared memories) and the scope guard that takes their lock.
#pragma once

#include "support/status/Status.h"

namespace vuslid {

class LockableInterface {
  public:
    virtual ~LockableInterface() = default;
    // Takes the lock unless status already holds an error; failures go to status.
    // A lock that fails holds nothing: whatever it took on the way is released
    // before it reports, so a failure never blocks another thread or process.
    virtual void lock(vuerr::Status& status) = 0;
    // Releases one level of the lock.
    virtual void unlock() = 0;
    virtual bool isLocked() = 0;
};

// Locks at construction and unlocks at the end of the scope when the lock was
// taken; a failed lock holds nothing, so there is nothing to release then.
class ScopedLock {
  public:
    ScopedLock(LockableInterface& lockable, vuerr::Status& status) : lockable_(&lockable) {
        lockable_->lock(status);
        locked_ = status.code >= 0;
    }
    // Takes over a lock that the caller has just taken (taken: whether it was).
    ScopedLock(LockableInterface& lockable, bool taken) noexcept
        : lockable_(&lockable), locked_(taken) {}
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    ~ScopedLock() {
        if (locked_) lockable_->unlock();
    }

  private:
    LockableInterface* lockable_;
    bool locked_ = false;
};

}  // namespace vuslid
