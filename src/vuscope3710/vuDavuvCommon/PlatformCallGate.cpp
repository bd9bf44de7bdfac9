// The gate around the platform libraries' session opens and closes.
#include "vuDavuvCommon/PlatformCallGate.h"

#include "support/vuapal/ForkHeldLock.h"
#include "vuDavuvCommon/ForkHandlers.h"

namespace vuscopecommon {

namespace {

// Passers share it, the fork holds it alone. Passers are preferred: a passer
// that waits for another thread's pass (a device lookup that waits for the
// framework's creation thread) is never kept out by a fork that waits for the
// first one.
constinit nVUAPAL000::ForkHeldLock gate;

}  // namespace

PlatformCall::PlatformCall() noexcept {
    ensureDriverForkHandlers();
    gate.enterShared();
}

PlatformCall::~PlatformCall() {
    gate.leave();
}

// The session's lock is taken before the gate: inside it, the disposal waits
// for no call in progress on the session (which may wait for a lock that the
// forking thread holds). The unlock after the disposal finds no session and
// changes nothing (it keeps the engine's locks and unlocks paired); it is
// made inside the gate too, so that the thread leaves the engine before a
// waiting fork goes on.
ViStatus disposeIviSession(ViSession vi) noexcept {
    const bool locked = Ivi_LockSession(vi, nullptr) >= 0;
    const PlatformCall inside;
    const ViStatus disposed = Ivi_Dispose(vi);
    if (locked) Ivi_UnlockSession(vi, nullptr);
    return disposed;
}

void closePlatformCallsForFork() noexcept {
    gate.holdForFork();
}

void reopenPlatformCallsAfterFork() noexcept {
    gate.releaseAfterFork();
}

void renewPlatformCallsInChild() noexcept {
    gate.renewInChild();
}

void setPlatformCallEntryHook(void (*hook)()) noexcept {
    gate.setEntryHook(hook);
}

}  // namespace vuscopecommon
