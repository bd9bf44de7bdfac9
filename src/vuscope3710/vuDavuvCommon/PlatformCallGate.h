// The gate around the platform libraries' calls that a fork must not find
// under way: the IVI engine's creation of a session (with its resource-name
// lookup and the new session's first attributes) and its disposal, every call
// into the system-configuration library (its framework creation, the device
// lookup, and a real session's reads of its device's properties, self-test and
// self-calibration, and releases of the library's objects), and the first
// look-up of the graphical host's functions. Any number of threads pass it
// together, and a thread inside may pass it again; the fork handlers close it
// across a fork (waiting for the threads inside), so that no thread of the
// driver is inside one of those calls when the process forks and a child
// never finds a lock of those libraries held by a thread it does not have.
// The engine's calls on an open session do not pass it. A thread enters it
// holding no lock of the driver's fork order (the gate comes first in that
// order: a passer holding a later lock would keep the forking thread, which
// holds the gate, waiting for ever); a thread inside waits for no lock of the
// driver nor of a session, only for the platform library's own locks and for
// other passers.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// Inside the gate for its lifetime.
class PlatformCall {
  public:
    PlatformCall() noexcept;
    ~PlatformCall();
    PlatformCall(const PlatformCall&) = delete;
    PlatformCall& operator=(const PlatformCall&) = delete;
};

// The engine's disposal of a session (Ivi_Dispose), inside the gate, with
// the session's lock taken before.
ViStatus disposeIviSession(ViSession vi) noexcept;

// The fork handlers' part (ForkHandlers.cpp): closes the gate once every
// thread inside has left, opens it again, and in the child makes it afresh.
void closePlatformCallsForFork() noexcept;
void reopenPlatformCallsAfterFork() noexcept;
void renewPlatformCallsInChild() noexcept;

// A test seam: called by each thread that has just entered the gate, before
// its first call into a platform library there (none when null).
void setPlatformCallEntryHook(void (*hook)()) noexcept;

}  // namespace vuscopecommon
