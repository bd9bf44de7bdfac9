// The call frame of the exported device functions: honours an error already
// in the caller's status, borrows the session of the handle for the call,
// gives the call a per-thread status, and turns exceptions back into a status
// code, in the caller's status or in an error store.
#pragma once

#include <cstdint>
#include <exception>

#include "atat/session/ErrorStore.h"
#include "atat/session/SessionManager.h"
#include "atat/translateException/translateException.h"
#include "codes/DeviceStatusCodes.h"
#include "support/status/Status.h"
#include "vu3710API/session/UmbraSession.h"
#include "vuapal/ForkSteps.h"
#include "vusdo/api/TypedAttributeAccess.h"

namespace vusdo {

struct DavuvErrorCodes {
    static constexpr int32_t invalidSessionHandleError = vucodes::kInvalidSessionHandle.code;
    static constexpr int32_t outOfMemoryError = atat::kOutOfMemoryError;
    static constexpr int32_t internalSoftwareError = atat::kInternalSoftwareError;
    static constexpr int32_t invalidParameter = kInvalidParameter;
    static constexpr int32_t resourceAlreadyOpen = vucodes::kResourceAlreadyOpen.code;
};

using DeviceSessionManager = atat::SessionManager<unsigned long, vu3710API::UmbraSession>;
using DeviceSessionRef = DeviceSessionManager::Ref;

// The library's one session manager.
DeviceSessionManager& sessionManager();

// The manager's steps across a fork: held by the forking thread (an open
// under way ends first), so that the child finds the entries whole; in the
// child, the mutex starts unheld and every entry is the parent's. A session's
// own locks (its mutex, error store, state and register bus) are not held: a
// forked child opens sessions of its own and closes an inherited one without
// taking them. (A child that calls on an inherited handle, while a thread of
// its parent was inside that session at the fork, waits for that thread.)
nVUAPAL000::tForkSteps sessionManagerForkSteps() noexcept;

class ErrorHandler {
  public:
    explicit ErrorHandler(vuStatus* status) noexcept;
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;
    virtual ~ErrorHandler() = default;

    // The handler's counted reference to the session of handle, which keeps
    // the session for the whole call; raises 0xBFFA1190 for an unknown handle.
    const DeviceSessionRef& getSession(unsigned long handle);
    // Run inside a catch block: records the exception in flight.
    bool handleException() noexcept;
    // callResult when not 0, else the operation's code.
    int32_t result(int32_t operationCode) const noexcept {
        return callResult != 0 ? callResult : operationCode;
    }

    DeviceSessionRef session;
    vuerr::Status* callerStatus;
    int32_t callResult;
};

// Raises code with an error context of the device API and the library's
// translator, without usage entries.
[[noreturn]] void raiseApiError(const vucodes::StatusCode& code, uint32_t line);

// A null output or input pointer of an export: 0xBFFA000F naming the
// argument.
void requirePointer(const void* pointer, const char* argument, uint32_t line);

// The standard session frame around operation(session), which returns nothing.
template <typename Operation>
int32_t runSessionFrame(unsigned long handle, vuStatus* status, Operation&& operation) {
    if (status != nullptr && status->code < 0) return status->code;
    ErrorHandler handler(status);
    int32_t operationCode = 0;
    try {
        const DeviceSessionRef& call = handler.getSession(handle);
        try {
            auto& record = call->resetCallStatus();
            operation(*call);
            operationCode = call->takeCallStatus(record, status);
        } catch (...) {
            call->takeCallStatus(nullptr);
            // The next commit must write every setting again.
            try {
                if (!call->isHardwareConfigured()) call->uncommit();
            } catch (...) {
            }
            throw;
        }
    } catch (...) {
        handler.handleException();
        operationCode = 0;
    }
    return handler.result(operationCode);
}

// The string-read frame: the size needed when the text does not fit (or no
// buffer is given), else callResult.
int32_t runStringReadFrame(unsigned long handle, const char* channelName, int32_t identifier,
                           int32_t options, char* buffer, unsigned long size, vuStatus* status);

// The open and close frames, under the manager's mutex. Both run inside the
// library's fork gate, which their exports pass: the close's unregister from
// the synchronisation library and its release of the route-control session
// among the rest; the close's wait for the session's other users takes
// neither the manager's mutex nor the gate (it sleeps outside it).
int32_t runOpenFrame(unsigned long* handleOut, vuStatus* status,
                     void (*open)(vu3710API::UmbraSession*&, const void*), const void* arguments,
                     const char* resourceName);
int32_t runCloseFrame(unsigned long handle, vuStatus* status);
// The open frame's check alone: 0xBFFA402E when a session of this process
// has the resource open, as an open would be refused.
int32_t runOpenCheckFrame(const char* resourceName, vuStatus* status);

unsigned long copyLastErrorJson(unsigned long handle, char* buffer, unsigned long size);
void clearLastError(unsigned long handle);

}  // namespace vusdo
