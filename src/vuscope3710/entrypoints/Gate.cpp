#include "entrypoints/Gate.h"

#include <new>

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/NoSessionError.h"
#include "vuDavuvCommon/OpenedSessions.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionObjects.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

// A lock that fails (no open session under vi) leaves its status in the
// error information of no session, the thread's, where GetError on VI_NULL or
// on the dead handle finds it. An inherited session that a forked child has
// forgotten is such a handle there (its engine memory stays, but no call
// reaches it).
namespace {

template <typename Lock>
bool lockUnlessForgotten(ViSession vi, ViStatus& status, Lock&& lock) noexcept {
    if (wasForgotten(vi)) {
        status = recordForNoSession(kNoDriverObject);
        return false;
    }
    status = lock();
    if (status < 0) recordForNoSession(status);
    return status >= 0;
}

}  // namespace

bool lockSession(ViSession vi, ViStatus& status) noexcept {
    return lockUnlessForgotten(vi, status, [vi] { return lockIviSession(vi, VI_NULL); });
}

bool enterSession(ViSession vi, ViStatus& status, TakenTurn& taken) noexcept {
    return lockUnlessForgotten(vi, status, [vi, &taken] { return lockIviSession(vi, taken); }) &&
           checkRemoteSession(vi, status);
}

bool lockSessionRecorded(ViSession vi, ViStatus& status) noexcept {
    const bool locked = lockSession(vi, status);
    if (status != VI_SUCCESS) Ivi_SetErrorInfo(vi, VI_FALSE, status, 0, VI_NULL);
    return locked;
}

bool checkRemoteSession(ViSession vi, ViStatus& status) noexcept {
    return mergeStatus(status, remoteSessionPreCall(vi));
}

void leaveSession(ViSession vi) noexcept {
    if (!wasForgotten(vi)) unlockIviSession(vi, VI_NULL);
}

void leaveSession(ViSession vi, const TakenTurn& taken) noexcept {
    if (!wasForgotten(vi)) unlockIviSession(vi, taken);
}

cvuDavuvBase* findDriverObject(ViSession vi, ViStatus& status) noexcept {
    ViAddr object = nullptr;
    if (!mergeStatus(status, readSessionObject(vi, VI_NULL, SessionObject::DriverObject, object))) {
        return nullptr;
    }
    if (object == nullptr) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kNoDriverObject, 0, VI_NULL);
        status = kNoDriverObject;
    }
    return static_cast<cvuDavuvBase*>(object);
}

ViStatus operationFailed(ViSession vi) noexcept {
    ViStatus code = kInternalError;
    try {
        throw;
    } catch (const std::bad_alloc&) {
        code = kOutOfMemory;
    } catch (...) {
    }
    Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, VI_NULL);
    return code;
}

}  // namespace vuscopecommon
