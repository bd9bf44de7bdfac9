// Runs a body while the IVI session lock is held (the engine's lock nests).
#pragma once

#include "ivi.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

// Runs body (given the lock's status) while the session is locked. A lock
// that fails ends the call with its error; only a lock taken is released.
template <typename Body>
ViStatus underSessionLock(ViSession vi, Body body) {
    const ViStatus locked = lockIviSession(vi, nullptr);
    if (locked < 0) return locked;
    const ViStatus result = body(locked);
    unlockIviSession(vi, nullptr);
    return result;
}

}  // namespace vuscopecommon
