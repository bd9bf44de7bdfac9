// Holds the IVI engine's session lock through a wrapper for one scope.
#pragma once

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

class SessionLockGuard {
  public:
    // Takes the lock; a failure throws before anything is held.
    explicit SessionLockGuard(IviWrapperInterface& wrapper);
    // Releases the lock; a failure to release is swallowed.
    ~SessionLockGuard();
    SessionLockGuard(const SessionLockGuard&) = delete;
    SessionLockGuard& operator=(const SessionLockGuard&) = delete;

  private:
    IviWrapperInterface& wrapper_;
};

}  // namespace miivi
