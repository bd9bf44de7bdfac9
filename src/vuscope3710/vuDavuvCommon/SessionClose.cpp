// The session close, the IVI close of the driver object and the calibration
// sessions.
#include <atomic>
#include <memory>

#include "support/status/Status.h"
#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/AuxiliaryLibrary.h"
#include "vuDavuvCommon/CloseFunction.h"
#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/ErrorReporting.h"
#include "vuDavuvCommon/IviServices.h"
#include "vuDavuvCommon/NoSessionError.h"
#include "vuDavuvCommon/OpenedSessions.h"
#include "vuDavuvCommon/PlatformCallGate.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionLifecycle.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/cvuDavuvBase.h"
#include "vuDavuvSDI/DriverObjectFactory.h"
#include "vuslid/CrossProcessAutoClose.h"
#include "vuslid/SessionInformationManagerSingleton.h"
#include "vuslid/SidlErrors.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

namespace {

constexpr ViInt32 kDriverWrite = 4;
// "The driver supports no calibration session ...".
constexpr int kNoCalibrationSessionMessage = 3228;
constexpr ViAttr kAccessorySession = 1150323;
constexpr ViAttr kAccessoryType = 1150324;
constexpr ViAttr kAccessoryName = 1150325;

using OwnedStatus = vuslid::LocalStatus;

// The first error, else the first warning.
void merge(ViStatus& result, ViStatus status) {
    if (status < 0 || (status > 0 && result == VI_SUCCESS)) result = status;
}

std::atomic<void (*)(ViSession)> afterCloseUnlocked{nullptr};

// Reads 1100131 and leaves the closed session's mark there while the caller
// holds the session's lock: of two closers of one session (the user's close
// and its auto-close watcher's), only the first finds the object, so exactly
// one frees it, and the second finds the session closed.
std::unique_ptr<RemoteSessionManager> takeRemoteSessionManager(ViSession vi, ViStatus& result) {
    ViAddr object = nullptr;
    merge(result, readSessionObject(vi, "", SessionObject::RemoteSessionManager, object));
    if (object == closedSessionMark()) object = nullptr;
    merge(result, writeSessionObject(vi, "", SessionObject::RemoteSessionManager, kDriverWrite,
                                     closedSessionMark()));
    return std::unique_ptr<RemoteSessionManager>(static_cast<RemoteSessionManager*>(object));
}

// True for a session that another close has taken (the caller holds its
// lock): that close removes its table entry and disposes of it.
bool closedElsewhere(ViSession vi) {
    ViAddr object = nullptr;
    return readSessionObject(vi, "", SessionObject::RemoteSessionManager, object) >= 0 &&
           object == closedSessionMark();
}

// Removes the session's table entry under the session-information lock; the
// remote-session object (when there is one) frees its server first when asked
// to and is destroyed within the same hold of that lock.
void removeTableEntry(ViSession vi, std::unique_ptr<RemoteSessionManager> remote, bool freeServer,
                      ViStatus& result) {
    OwnedStatus status;
    vuslid::SessionInformationManager* manager =
        vuslid::SessionInformationManagerSingleton::getInstance(status);
    if (manager != nullptr) {
        vuslid::ScopedLock guard(*manager, status);
        if (!status.isError()) {
            if (remote && freeServer) merge(result, remote->freeServerIfAllocated());
            remote.reset();
            manager->removeSessionForThisProcess(guard, vi, status);
        }
    }
    merge(result, status.code);
}

ViStatus driverObject(ViSession vi, cvuDavuvBase*& object) {
    ViAddr address = nullptr;
    const ViStatus read = readSessionObject(vi, "", SessionObject::DriverObject, address);
    object = read < 0 ? nullptr : static_cast<cvuDavuvBase*>(address);
    return read;
}

// Table entries for the session helpers.
ViStatus engineString(ViSession vi, ViConstString channel, ViAttr attribute, ViInt32 size,
                      ViChar* buffer) {
    return Ivi_GetAttributeViString(vi, channel, attribute, 0, size, buffer);
}
ViStatus engineDriverObject(ViSession vi, ViAttr attribute, void** object) {
    ViAddr address = nullptr;
    const ViStatus read = Ivi_GetAttributeViAddr(vi, "", attribute, 0, &address);
    if (object != nullptr) *object = address;
    return read;
}
ViStatus driverCalStart(void* object, ViSession vi, ViConstString password) {
    return static_cast<cvuDavuvBase*>(object)->calStart(vi, const_cast<ViChar*>(password), nullptr);
}
int32_t closeForSessionTable(uint32_t session) {
    return closeSession(session);
}

// In a process forked from the one that opened vi: forgets the session and
// gives true with its close's result in result (0, or 0xBFFA1190 for one
// forgotten before). No engine call is made on it: a thread of the parent
// may have held its lock at the fork, and the child has no such thread to
// release it. The session's engine and device memory stay in the child.
bool forgotInherited(ViSession vi, ViStatus& result) {
    switch (forgetIfInherited(vi)) {
        case Inheritance::kNotInherited:
            return false;
        case Inheritance::kForgotten:
            result = VI_SUCCESS;
            return true;
        case Inheritance::kForgottenBefore:
            result = recordForNoSession(kNoDriverObject);
            return true;
    }
    return false;
}

}  // namespace

ViStatus closeSession(ViSession vi) {
    ViStatus result = VI_SUCCESS;
    if (forgotInherited(vi, result)) return result;
    result = lockIviSession(vi, nullptr);
    // A session another close has taken (its auto-close watcher's, say) is
    // closed once: here it is a closed session. Its table entry goes now, while
    // the session's lock keeps the other close from disposing of it (so that no
    // session opened meanwhile can have its handle): an open of the device
    // that follows this call finds the device free.
    if (result >= 0 && closedElsewhere(vi)) {
        ViStatus ignored = VI_SUCCESS;
        removeTableEntry(vi, nullptr, false, ignored);
        unlockIviSession(vi, nullptr);
        return recordForNoSession(kNoDriverObject);
    }
    // The session's auto-close watcher, closing it for another process, goes
    // on only if that process still waits now that a call in progress on the
    // session has returned; otherwise the session stays as it is.
    if (result >= 0 && !vuslid::CrossProcessAutoCloseThread::confirmClose()) {
        unlockIviSession(vi, nullptr);
        return VI_SUCCESS;
    }
    std::unique_ptr<RemoteSessionManager> remote;
    // A handle closed before (or never opened) has no error information of
    // its own: the lock's error goes to that of no session.
    if (result < 0) recordForNoSession(result);
    if (result >= 0) {
        ViInt32 accessory = 0;
        const ViStatus read = Ivi_GetAttributeViInt32(vi, "", kAccessoryType, 0, &accessory);
        bool closeDriver = read >= 0;
        if (closeDriver && accessory != 0) {
            const ViStatus closed = closeAccessorySession(vi);
            merge(result, closed);
            closeDriver = closed >= 0;
        } else {
            merge(result, read);
        }
        if (closeDriver) {
            const ViStatus closed = iviClose(vi);
            if (closed < 0 || result == VI_SUCCESS) result = closed;
        }
        remote = takeRemoteSessionManager(vi, result);
        unlockIviSession(vi, nullptr);
        if (const auto hook = afterCloseUnlocked.load()) hook(vi);
    }
    removeTableEntry(vi, std::move(remote), true, result);
    disposeIviSession(vi);
    dropOpenedSession(vi);
    return result;
}

ViStatus closeAccessorySession(ViSession vi) {
    ViSession accessory = 0;
    const ViStatus read = Ivi_GetAttributeViSession(vi, "", kAccessorySession, 0, &accessory);
    if (read < 0) return read;
    const ViStatus closed = closeSession(accessory);
    if (closed < 0) return closed;
    ViStatus result = read != VI_SUCCESS ? read : closed;
    for (ViStatus status : {Ivi_SetAttributeViSession(vi, "", kAccessorySession, kDriverWrite, 0),
                            Ivi_SetAttributeViString(vi, "", kAccessoryName, kDriverWrite, ""),
                            Ivi_SetAttributeViInt32(vi, "", kAccessoryType, kDriverWrite, 0)}) {
        if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, nullptr);
        if (status < 0) return status;
        if (result == VI_SUCCESS) result = status;
    }
    return result;
}

ViStatus iviClose(ViSession vi) {
    if (vi == VI_NULL) {
        writeSessionObject(VI_NULL, "", SessionObject::DriverObject, kDriverWrite, nullptr);
        return VI_SUCCESS;
    }
    // Calls on one session are serialised: no other thread may use the driver
    // object while it is closed and deleted (the lock is recursive, so the
    // session close's own call holds it twice).
    const ViStatus locked = lockIviSession(vi, nullptr);
    if (locked < 0) return recordForNoSession(locked);
    if (closedElsewhere(vi)) {
        unlockIviSession(vi, nullptr);
        return recordForNoSession(kNoDriverObject);
    }
    auxiliaryLibrary().close(vi);
    cvuDavuvBase* object = nullptr;
    ViStatus result = driverObject(vi, object);
    if (result >= 0 && object != nullptr) {
        const ViStatus closed = object->close(vi);
        if (closed < 0 || result == VI_SUCCESS) result = closed;
        // No attribute callback may reach the bridge once the object is gone.
        writeSessionObject(vi, "", SessionObject::AttributeHandler, kDriverWrite, nullptr);
        delete object;
    }
    writeSessionObject(vi, "", SessionObject::DriverObject, kDriverWrite, nullptr);
    unlockIviSession(vi, nullptr);
    return result;
}

ViStatus openCalibrationSession(ViRsrc, ViConstString, ViSession* newVi, int32_t* language) {
    if (newVi != nullptr) *newVi = 0;
    setGlobalLanguage(validateLanguage(language != nullptr ? *language : 0));
    vumxlDavuvElaborations::setErrorInfo(VI_NULL, VI_TRUE, kFunctionNotSupported, 0,
                                         kNoCalibrationSessionMessage);
    return kFunctionNotSupported;
}

ViStatus calEnd(ViSession vi, ViInt32 action) {
    ViStatus forgotten = VI_SUCCESS;
    if (forgotInherited(vi, forgotten)) return forgotten;
    const ViStatus locked = lockIviSession(vi, nullptr);
    if (locked < 0) recordForNoSession(locked);
    const ViStatus result = locked >= 0 ? endCalibrationSession(vi, action) : locked;
    ViStatus ignored = VI_SUCCESS;
    std::unique_ptr<RemoteSessionManager> remote;
    if (locked >= 0) remote = takeRemoteSessionManager(vi, ignored);
    removeTableEntry(vi, std::move(remote), false, ignored);
    if (locked >= 0) unlockIviSession(vi, nullptr);
    disposeIviSession(vi);
    dropOpenedSession(vi);
    return result;
}

ViStatus endCalibrationSession(ViSession vi, ViInt32 action) {
    ViStatus result = lockIviSession(vi, nullptr);
    if (result < 0) return result;
    cvuDavuvBase* object = nullptr;
    const ViStatus read = driverObject(vi, object);
    if (read < 0) {
        result = read;
    } else if (object == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kNoDriverObject, 0, nullptr);
        result = kNoDriverObject;
    } else {
        const ViStatus ended = object->calEnd(vi, action);
        result = ended < 0 || read == VI_SUCCESS ? ended : read;
    }
    iviClose(vi);
    unlockIviSession(vi, nullptr);
    return result;
}

void setAfterCloseUnlockedHookForTesting(void (*hook)(ViSession)) noexcept {
    afterCloseUnlocked.store(hook);
}

void installSessionServices() noexcept {
    IviServices services = iviServices();
    services.getAttributeViString = engineString;
    services.setErrorInfo = Ivi_SetErrorInfo;
    services.lockSession = lockIviSession;
    services.unlockSession = unlockIviSession;
    services.getDriverObject = engineDriverObject;
    services.startCalibration = driverCalStart;
    installIviServices(services);
    setCloseFunctionPointer(closeForSessionTable);
}

}  // namespace vuscopecommon
