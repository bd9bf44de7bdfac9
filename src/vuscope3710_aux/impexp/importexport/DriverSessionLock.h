// An IVI session's lock taken as the driver takes it, for one scope.
#pragma once

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

// The lock goes through the driver's LockSession and UnlockSession exports,
// called outside this library's fork gate: the driver takes the session's
// turn first and waits for a turn another call holds outside every gate, so
// that no thread of this library waits for a session inside this library's
// gate. A driver library without those exports (a stand-in of its getters)
// leaves the lock to the engine, through the wrapper.
class DriverSessionLock {
  public:
    // Takes the lock of the wrapper's session; a failure throws the engine's
    // status (as the wrapper's lock does) before anything is held.
    explicit DriverSessionLock(miivi::IviWrapperInterface& wrapper);
    // Releases it; a failure to release is swallowed.
    ~DriverSessionLock();
    DriverSessionLock(const DriverSessionLock&) = delete;
    DriverSessionLock& operator=(const DriverSessionLock&) = delete;

    using Entry = ViStatus (*)(ViSession vi, ViBoolean* callerHasLock);

  private:
    miivi::IviWrapperInterface& wrapper_;
    Entry unlock_ = nullptr;
};

}  // namespace impexp
