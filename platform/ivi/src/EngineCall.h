// The frame of every exported engine function: the call is logged, a forced
// result answers instead of the engine, and no exception leaves the library.
// Session functions run under the session's lock, and the engine records its
// own errors in the session's error information.
#pragma once

#include <new>

#include "EngineError.h"
#include "SessionRegistry.h"
#include "SessionUse.h"
#include "StandInControls.h"
#include "ValueTraits.h"

namespace ivistandin {

template <typename Body>
ViStatus engineCall(const char* function, const CallInfo& info, Body&& body) noexcept {
    try {
        ViStatus forced = VI_SUCCESS;
        if (StandInControls::enter(function, info, forced)) return forced;
        return body();
    } catch (const EngineError& error) {
        return error.status();
    } catch (const std::bad_alloc&) {
        return IVI_ERROR_OUT_OF_MEMORY;
    } catch (...) {
        return IVI_ERROR_CANNOT_RECOVER;
    }
}

// Runs body(session) for the session info.vi, holding its lock.
template <typename Body>
ViStatus sessionCall(const char* function, const CallInfo& info, Body&& body) noexcept {
    return engineCall(function, info, [&]() -> ViStatus {
        SessionUse session(info.vi);
        SessionLockGuard guard(session->lock());
        if (!guard.held()) throw EngineError(IVI_ERROR_INVALID_SESSION_HANDLE, false);
        try {
            return body(*session);
        } catch (const EngineError& error) {
            if (error.recorded()) {
                session->errorInfo().set(false, error.status(), 0,
                                         error.elaboration().empty() ? nullptr : error.elaboration().c_str());
            }
            throw;
        }
    });
}

// For functions whose result is not a status: fallback on any failure.
template <typename Result, typename Body>
Result sessionQuery(const char* function, const CallInfo& info, Result fallback, Body&& body) noexcept {
    Result result = fallback;
    const ViStatus status = sessionCall(function, info, [&](Session& session) -> ViStatus {
        result = body(session);
        return VI_SUCCESS;
    });
    return status < 0 ? fallback : result;
}

// The log's text of a written value, made only when the call is logged.
template <typename T>
std::string loggedText(const T& value) {
    if constexpr (std::is_same_v<T, ViConstString>) {
        return value != nullptr ? std::string(value) : std::string("(null)");
    } else {
        return valueText(Value(value));
    }
}

// Refers to value, which must outlive the call it is logged for.
template <typename T>
LoggedValue logged(const T& value) {
    return LoggedValue{&value, [](const void* p) { return loggedText(*static_cast<const T*>(p)); }};
}

// A null pointer argument fails with IVI_ERROR_NULL_POINTER.
inline void requirePointer(const void* pointer) {
    if (pointer == nullptr) throw EngineError(IVI_ERROR_NULL_POINTER);
}

}  // namespace ivistandin
