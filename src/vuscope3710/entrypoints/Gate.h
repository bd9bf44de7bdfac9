// The gate of the dispatching exports: it serialises the call on the IVI
// session, runs the remote-session check, finds the session's driver object
// (hidden attribute 1100111), calls one of its operations and merges the
// statuses of these steps into one result. The steps are also exposed one by
// one for the exports that deviate from the plain gate.
#pragma once

#include "vuDavuvCommon/SessionTurns.h"
#include "vuDavuvCommon/cvuDavuvBase.h"

namespace vuscopecommon {

// Merges the status s of a further step into status: an error replaces it, a
// warning replaces only a success. False when s is an error (the call ends).
inline bool mergeStatus(ViStatus& status, ViStatus s) noexcept {
    if (s < 0) {
        status = s;
        return false;
    }
    if (status == VI_SUCCESS) status = s;
    return true;
}

// Locks the session; the lock's status goes to status. False on an error.
bool lockSession(ViSession vi, ViStatus& status) noexcept;
// As lockSession, recording a non-zero lock status in the session's error
// information (the reset and disable exports).
bool lockSessionRecorded(ViSession vi, ViStatus& status) noexcept;
// The remote-session check, merged into status. False on an error.
bool checkRemoteSession(ViSession vi, ViStatus& status) noexcept;
// lockSession, then checkRemoteSession.
inline bool enterSession(ViSession vi, ViStatus& status) noexcept {
    return lockSession(vi, status) && checkRemoteSession(vi, status);
}
// Releases the lock taken by lockSession (also after a failed lock).
void leaveSession(ViSession vi) noexcept;
// The plain gate's pair: enterSession and leaveSession, the turn that the
// lock took handed to the release, which need not find it again.
bool enterSession(ViSession vi, ViStatus& status, TakenTurn& taken) noexcept;
void leaveSession(ViSession vi, const TakenTurn& taken) noexcept;

// Reads the driver object and merges the read's status into status; null when
// the read fails or the session holds no object (then 0xBFFA1190 is recorded
// and becomes the status).
cvuDavuvBase* findDriverObject(ViSession vi, ViStatus& status) noexcept;

// Records and returns the status of an exception that left an operation
// (0xBFFF003C when out of memory, else 0xBFFA4001); call inside a catch block.
ViStatus operationFailed(ViSession vi) noexcept;

// Runs operation(driver object) and merges its status into status; false when
// there is no object or the operation failed.
template <typename Operation>
bool runOperation(ViSession vi, ViStatus& status, Operation&& operation) noexcept {
    cvuDavuvBase* object = findDriverObject(vi, status);
    if (object == nullptr) return false;
    ViStatus s;
    try {
        s = operation(*object);
    } catch (...) {
        s = operationFailed(vi);
    }
    return mergeStatus(status, s);
}

// The plain gate: lock, remote-session check, driver object, operation, unlock.
template <typename Operation>
ViStatus gate(ViSession vi, Operation&& operation) noexcept {
    ViStatus status = VI_SUCCESS;
    TakenTurn taken;
    if (enterSession(vi, status, taken)) runOperation(vi, status, operation);
    leaveSession(vi, taken);
    return status;
}

}  // namespace vuscopecommon
