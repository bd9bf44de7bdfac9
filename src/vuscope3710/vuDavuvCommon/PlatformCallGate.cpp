// The driver's fork gate.
#include "vuDavuvCommon/PlatformCallGate.h"

#include "vuDavuvCommon/ForkHandlers.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

using nVUAPAL000::libraryForkGate;

namespace {

// Wherever the gate is linked, the handlers that hold it are registered as
// the library loads.
[[maybe_unused]] const bool handlersRegistered = (ensureDriverForkHandlers(), true);

}  // namespace

// Every caller is inside the gate already (an export, or an open's unwinding);
// the pass here keeps the disposal inside it for any other. The session's
// lock is taken first: the disposal then waits for no call in progress on the
// session. Its turn ends with it. The unlock after the disposal finds no
// session and changes nothing (it keeps the engine's locks and unlocks
// paired).
ViStatus disposeIviSession(ViSession vi) noexcept {
    const PlatformCall inside;
    const bool locked = lockIviSession(vi, nullptr) >= 0;
    const ViStatus disposed = Ivi_Dispose(vi);
    retireSessionTurn(vi);
    if (locked) unlockIviSession(vi, nullptr);
    return disposed;
}

void holdDriverGateForFork() noexcept {
    libraryForkGate.holdForFork();
}

void releaseDriverGateAfterFork() noexcept {
    libraryForkGate.releaseAfterFork();
}

void renewDriverGateInChild() noexcept {
    libraryForkGate.renewInChild();
}

void setPlatformCallEntryHook(void (*hook)()) noexcept {
    libraryForkGate.setEntryHook(hook);
}

}  // namespace vuscopecommon
