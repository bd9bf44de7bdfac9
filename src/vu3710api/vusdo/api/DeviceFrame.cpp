/*
 * Implements the call frames between the C exports and the sessions. A frame returns at once when
 * the caller's status already holds an error; otherwise it builds an ErrorHandler, works inside a
 * try block and lets handleException turn whatever is thrown into callResult. Error details go to
 * the caller's status or, without one, to an error store that copyLastErrorJson reads later. Open
 * and the open check hold the mutex of the one session manager, while close first takes the
 * session out of the manager and then waits for its remaining users.
 */
#include "vusdo/api/DeviceFrame.h"

#include <cstring>
#include <string>

#include "atat/translateException/translateException.h"
#include "codes/DeviceStatusCodes.h"
#include "codes/NullArgument.h"
#include "support/status/Exception.h"
#include "vusdo/api/ForkOrder.h"
#include "vusdo/api/TypedAttributeAccess.h"

namespace vusdo {

namespace {

constexpr const char* kApiSource = "vusdo/api";
// Only the unknown-handle error of getSession carries this source; the other errors raised here
// carry kApiSource.
constexpr const char* kHandlerSource = "atat/session/ErrorHandler";

[[noreturn]] void raiseWithSource(const vucodes::StatusCode& code, const char* source,
                                  uint32_t line) {
    vucodes::raise(code, source, line, [](vuxlator::json1::OrderedDataWriter&) {});
}

// Raises 0xBFFA402E when a session of this process has the resource open.
// The caller holds the manager's mutex.
void refuseOpenResource(DeviceSessionManager& manager, const char* resourceName) {
    if (manager.isResourceOpen(resourceName))
        raiseApiError(vucodes::kResourceAlreadyOpen, __LINE__);
}

}  // namespace

DeviceSessionManager& sessionManager() {
    // Never destroyed: sessions still open at unload are left alone. A forked
    // child owns none of its parent's sessions (see the fork steps). Naming
    // the fork order here brings its handlers into every program that has
    // sessions, also one linking only the objects it uses.
    static DeviceSessionManager* manager =
        (static_cast<void>(forkOrder()), new DeviceSessionManager());
    return *manager;
}

// The three steps run before the fork, after it in the parent, and after it in the child.
nVUAPAL000::tForkSteps sessionManagerForkSteps() noexcept {
    return {[]() noexcept { sessionManager().holdForFork(); },
            []() noexcept { sessionManager().releaseAfterFork(); },
            []() noexcept { sessionManager().disownAfterForkInChild(); }};
}

[[noreturn]] void raiseApiError(const vucodes::StatusCode& code, uint32_t line) {
    raiseWithSource(code, kApiSource, line);
}

void requirePointer(const void* pointer, const char* argument, uint32_t line) {
    vucodes::requireArgument(pointer, argument, kApiSource, line);
}

// The frames return before this for a negative code, so callResult starts at 0 or at a warning
// already in the status. Such a warning is returned when nothing fails: a status holding 5 gives
// 5.
ErrorHandler::ErrorHandler(vuStatus* status) noexcept
    : callerStatus(status != nullptr ? &vuerr::Status::from(*status) : nullptr),
      callResult(status != nullptr ? status->code : 0) {}

const DeviceSessionRef& ErrorHandler::getSession(unsigned long handle) {
    // Looked up once: a later call returns the session already held, whatever handle it names, so
    // one handler serves one handle.
    if (!session) sessionManager().find(handle, session);
    if (!session) raiseWithSource(vucodes::kInvalidSessionHandleError, kHandlerSource, __LINE__);
    return session;
}

bool ErrorHandler::handleException() noexcept {
    vuerr::Status local;
    try {
        // Rethrows the exception being handled so that the clauses below can sort it by type; with
        // none in flight this would end the program.
        throw;
    } catch (vuerr::ExceptionBase& error) {
        // A warning or success carried by an exception still means failure.
        vuerr::exceptionToStatus(error, local);
    } catch (...) {
        atat::translateException(local);
    }
    bool merged = false;
    if (local.code < 0) {
        callResult = local.code;
        if (callerStatus != nullptr) {
            merged = callerStatus->mergeFrom(local);
        } else {
            // Storing can itself throw, and leaving a noexcept function would end the program.
            // callResult is already set, so only the stored details are lost.
            try {
                // No session is held when the handle lookup failed, so that error goes to the
                // global store.
                if (session)
                    session->errorStore().store(local);
                else
                    atat::globalErrorStore().store(local);
            } catch (...) {
            }
        }
    }
    local.release();
    return merged;
}

int32_t runStringReadFrame(unsigned long handle, const char* channelName, int32_t identifier,
                           int32_t options, char* buffer, unsigned long size, vuStatus* status) {
    if (status != nullptr && status->code < 0) return status->code;
    ErrorHandler handler(status);
    try {
        const DeviceSessionRef& call = handler.getSession(handle);
        std::string text;
        getAttributeValue<std::string>(*call, identifier, channelName, options, text);
        // Counts the terminating null, so an empty text needs 1.
        const unsigned long needed = text.size() + 1;
        if (buffer == nullptr || size == 0) return static_cast<int32_t>(needed);
        // Cuts the text to fit and still ends it with a null. For "abcdef" and size 4, the buffer
        // gets "abc" and a null, and 7 is returned.
        if (size < needed) {
            std::memcpy(buffer, text.data(), size - 1);
            buffer[size - 1] = '\0';
            return static_cast<int32_t>(needed);
        }
        std::memcpy(buffer, text.c_str(), needed);
    } catch (...) {
        handler.handleException();
    }
    return handler.callResult;
}

int32_t runOpenFrame(unsigned long* handleOut, vuStatus* status,
                     void (*open)(vu3710API::UmbraSession*&, const void*), const void* arguments,
                     const char* resourceName) {
    if (status != nullptr && status->code < 0) return status->code;
    ErrorHandler handler(status);
    try {
        requirePointer(handleOut, "handle", __LINE__);
        *handleOut = 0;
        requirePointer(resourceName, "resourceName", __LINE__);
        DeviceSessionManager& manager = sessionManager();
        // Held from the check through add, so that two threads opening the same resource cannot
        // both pass the check. The open callback runs under it as well.
        std::lock_guard lock(manager.mutex());
        refuseOpenResource(manager, resourceName);
        vu3710API::UmbraSession* created = nullptr;
        open(created, arguments);
        DeviceSessionRef opened = DeviceSessionRef::adopt(created);
        *handleOut = manager.add(opened);
    } catch (...) {
        handler.handleException();
    }
    return handler.callResult;
}

int32_t runOpenCheckFrame(const char* resourceName, vuStatus* status) {
    if (status != nullptr && status->code < 0) return status->code;
    ErrorHandler handler(status);
    try {
        requirePointer(resourceName, "resourceName", __LINE__);
        DeviceSessionManager& manager = sessionManager();
        std::lock_guard lock(manager.mutex());
        refuseOpenResource(manager, resourceName);
    } catch (...) {
        handler.handleException();
    }
    return handler.callResult;
}

int32_t runCloseFrame(unsigned long handle, vuStatus* status) {
    if (status != nullptr && status->code < 0) return status->code;
    ErrorHandler handler(status);
    try {
        bool inherited = false;
        // Taking the entry out first means new calls no longer find the handle while calls under
        // way finish. A second close of the same handle gets the invalid-handle error below.
        DeviceSessionRef closing = sessionManager().remove(handle, inherited);
        // A forked child forgets its parent's session without touching the
        // device: the parent's session goes on.
        if (inherited) return handler.callResult;
        if (!closing) raiseApiError(vucodes::kInvalidSessionHandle, __LINE__);
        closing->beforeClose();
        // The one reference left is closing itself. Synchronization is left only after this wait,
        // so no call still running loses it.
        closing->waitUntilRefCountIsOne();
        closing->leaveSynchronization();
    } catch (...) {
        // The handler never received the session, so without a caller's status a failed close is
        // recorded in the global store.
        handler.handleException();
    }
    return handler.callResult;
}

unsigned long copyLastErrorJson(unsigned long handle, char* buffer, unsigned long size) {
    try {
        DeviceSessionRef session;
        if (handle != 0) sessionManager().find(handle, session);
        return session ? session->errorStore().copyJson(buffer, size)
                       : atat::globalErrorStore().copyJson(buffer, size);
    } catch (...) {
        // Reports a failure as nothing copied, since this function has no status to put an error
        // in.
        return 0;
    }
}

void clearLastError(unsigned long handle) {
    try {
        if (handle == 0) {
            atat::globalErrorStore().clear();
            return;
        }
        DeviceSessionRef session;
        sessionManager().find(handle, session);
        if (session) session->errorStore().clear();
    } catch (...) {
    }
}

}  // namespace vusdo
