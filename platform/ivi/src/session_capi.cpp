// Exported session functions: creation, validation, disposal, the session
// lock, the engine switches, logical names and session memory.
#include "EngineCall.h"
#include "InherentAttributes.h"
#include "LogicalNames.h"
#include "StringBuffer.h"

using namespace ivistandin;

namespace {

// Shared by both exported lock functions. The flag behind callerHasLock lets nested code lock
// once: the first call takes the lock and sets the flag, and a second call with the same flag
// takes nothing. With a null pointer, every call goes to the lock.
ViStatus lockSession(const char* function, ViSession vi, ViBoolean* callerHasLock) {
    return engineCall(function, {vi, 0, 0, nullptr, {}}, [&] {
        // This return comes before the session lookup, so a call whose flag is already set
        // succeeds without vi being checked.
        if (callerHasLock != nullptr && *callerHasLock != VI_FALSE) return VI_SUCCESS;
        SessionUse session(vi);
        // The wait can end without the lock, as when the session is disposed meanwhile; the caller
        // then gets the error for an invalid handle.
        if (!session->lock().lock()) throw EngineError(IVI_ERROR_INVALID_SESSION_HANDLE, false);
        // Set only once the lock is held: after a failure the flag still reads VI_FALSE, and a
        // later unlock with it does nothing.
        if (callerHasLock != nullptr) *callerHasLock = VI_TRUE;
        return VI_SUCCESS;
    });
}

// Releasing a lock the caller does not hold changes nothing.
ViStatus unlockSession(const char* function, ViSession vi, ViBoolean* callerHasLock) {
    // Mirror of lockSession: a flag of VI_FALSE ends the call before vi is looked up, and the flag
    // is cleared after the release, so a second unlock with the same flag releases nothing.
    return engineCall(function, {vi, 0, 0, nullptr, {}}, [&] {
        if (callerHasLock != nullptr && *callerHasLock == VI_FALSE) return VI_SUCCESS;
        SessionUse session(vi);
        session->lock().unlock();
        if (callerHasLock != nullptr) *callerHasLock = VI_FALSE;
        return VI_SUCCESS;
    });
}

// The result type has no room for a status, so VI_FALSE is handed to sessionQuery as the answer
// for a call that fails. A caller cannot tell that from a switch that is off.
ViBoolean engineSwitch(const char* function, ViSession vi, ViAttr id) {
    return sessionQuery<ViBoolean>(function, {vi, id, 0, nullptr, {}}, VI_FALSE,
                                   [&](Session& session) { return ViBoolean(session.flag(id)); });
}

}  // namespace

extern "C" {

ViStatus Ivi_SpecificDriverNew(ViConstString specificPrefix, ViConstString optionString, ViSession* newVi) {
    return engineCall(__func__, {0, 0, 0, nullptr, logged(optionString)}, [&] {
        // Checked outside the inner try, so a null newVi does not pass through the handler that
        // records the error for the thread.
        requirePointer(newVi);
        *newVi = 0;
        try {
            // Parsed before the session is created: an option string that is refused leaves
            // nothing to undo.
            const SessionOptions options = parseOptionString(optionString);
            auto session = SessionRegistry::instance().create();
            try {
                addInherentAttributes(*session, specificPrefix, options);
            } catch (...) {
                // The caller never receives this handle, so a half-built session left in the
                // registry could not be disposed of.
                SessionRegistry::instance().remove(session->handle());
                throw;
            }
            *newVi = session->handle();
        } catch (const EngineError& error) {
            // On failure newVi stays 0 and the caller has no session to ask, so the error goes
            // into the thread's error information, with the option string as its text.
            threadErrorInfo().set(false, error.status(), 0, optionString);
            throw;
        }
        return VI_SUCCESS;
    });
}

// There is no configuration store: nothing to apply.
ViStatus Ivi_ApplyDefaultSetup(ViSession vi) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, {}}, [](Session&) { return VI_SUCCESS; });
}

ViStatus Ivi_ValidateSession(ViSession vi) {
    return engineCall(__func__, {vi, 0, 0, nullptr, {}}, [&] {
        // The result is dropped because the lookup itself is the check: get fails for an unknown
        // handle, where find gives null.
        SessionRegistry::instance().get(vi);
        return VI_SUCCESS;
    });
}

ViBoolean Ivi_SessionIsAvailable(ViSession vi) {
    // Starts as VI_FALSE because the status of engineCall is ignored: a lookup that fails also
    // answers that the session is not available.
    ViBoolean available = VI_FALSE;
    engineCall(__func__, {vi, 0, 0, nullptr, {}}, [&] {
        available = ViBoolean(SessionRegistry::instance().find(vi) != nullptr);
        return VI_SUCCESS;
    });
    return available;
}

// Waits until no other thread holds the session's lock, then removes the
// session; threads that wait for its lock then fail.
ViStatus Ivi_Dispose(ViSession vi) {
    return engineCall(__func__, {vi, 0, 0, nullptr, {}}, [&] {
        auto session = SessionRegistry::instance().get(vi);
        {
            // The inner block ends the guard before remove runs, so this thread no longer holds
            // the session's lock when the session leaves the registry.
            SessionLockGuard guard(session->lock());
            if (!guard.held()) throw EngineError(IVI_ERROR_INVALID_SESSION_HANDLE, false);
            // Frees the blocks handed out by Ivi_Alloc; the caller's pointers to them are invalid
            // from here on.
            session->releaseAll();
        }
        SessionRegistry::instance().remove(vi);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_LockSession(ViSession vi, ViBoolean* callerHasLock) {
    return lockSession(__func__, vi, callerHasLock);
}
ViStatus Ivi_UnlockSession(ViSession vi, ViBoolean* callerHasLock) {
    return unlockSession(__func__, vi, callerHasLock);
}
// The _Class pair works on the same session lock as the pair above; only the function name passed
// on differs.
ViStatus Ivi_LockSession_Class(ViSession vi, ViBoolean* callerHasLock) {
    return lockSession(__func__, vi, callerHasLock);
}
ViStatus Ivi_UnlockSession_Class(ViSession vi, ViBoolean* callerHasLock) {
    return unlockSession(__func__, vi, callerHasLock);
}

ViBoolean Ivi_NeedToCheckStatus(ViSession vi) {
    return sessionQuery<ViBoolean>(__func__, {vi, 0, 0, nullptr, {}}, VI_FALSE,
                                   [](Session& session) { return ViBoolean(session.needToCheckStatus()); });
}

ViStatus Ivi_SetNeedToCheckStatus(ViSession vi, ViBoolean needToCheckStatus) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, logged(needToCheckStatus)}, [&](Session& session) {
        // Any nonzero value counts as true.
        session.setNeedToCheckStatus(needToCheckStatus != VI_FALSE);
        return VI_SUCCESS;
    });
}

ViSession Ivi_IOSession(ViSession vi) {
    return sessionQuery<ViSession>(__func__, {vi, 0, 0, nullptr, {}}, 0, [](Session& session) {
        // get_if gives null when the attribute holds a value of another type; the answer is then
        // 0, the same as for a failed call.
        const auto* io = std::get_if<ViSession>(&session.attributes().get(IVI_ATTR_IO_SESSION).instance("").value);
        return io != nullptr ? *io : ViSession{0};
    });
}

ViBoolean Ivi_RangeChecking(ViSession vi) { return engineSwitch(__func__, vi, IVI_ATTR_RANGE_CHECK); }
ViBoolean Ivi_QueryInstrStatus(ViSession vi) { return engineSwitch(__func__, vi, IVI_ATTR_QUERY_INSTRUMENT_STATUS); }
ViBoolean Ivi_Simulating(ViSession vi) { return engineSwitch(__func__, vi, IVI_ATTR_SIMULATE); }
ViBoolean Ivi_UseSpecificSimulation(ViSession vi) {
    return engineSwitch(__func__, vi, IVI_ATTR_USE_SPECIFIC_SIMULATION);
}
ViBoolean Ivi_Spying(ViSession vi) { return engineSwitch(__func__, vi, IVI_ATTR_SPY); }
ViBoolean Ivi_InterchangeCheck(ViSession vi) { return engineSwitch(__func__, vi, IVI_ATTR_INTERCHANGE_CHECK); }

// A registered logical name gives its resource and its option string, to
// which the caller's options are appended (they override); any other name
// is a resource name and comes back as given. Both texts are cut to 255
// characters.
ViStatus Ivi_GetInfoFromResourceName(ViRsrc resourceName, ViConstString optionString, ViChar newResourceName[],
                                     ViChar newOptionString[], ViBoolean* isLogicalName) {
    return engineCall(__func__, {0, 0, 0, resourceName, logged(optionString)}, [&] {
        // All four pointers are needed, and are checked before anything is written; only
        // optionString may be null, which counts as no options.
        requirePointer(resourceName);
        requirePointer(newResourceName);
        requirePointer(newOptionString);
        requirePointer(isLogicalName);
        // A copy, taken before either output is written, so newOptionString may be the same buffer
        // as optionString.
        const std::string given = optionString != nullptr ? optionString : "";
        if (const auto entry = LogicalNames::instance().find(resourceName)) {
            std::string options = entry->optionString;
            // The comma goes in only between two nonempty texts: "Simulate=1" registered and
            // "RangeCheck=0" given make "Simulate=1,RangeCheck=0", while either one alone stays as
            // it is.
            if (!options.empty() && !given.empty()) options += ",";
            options += given;
            // The buffer sizes are not passed in: both output buffers must have room for
            // IVI_MAX_MESSAGE_BUF_SIZE characters.
            copyBounded(entry->resourceName, newResourceName, IVI_MAX_MESSAGE_BUF_SIZE);
            copyBounded(options, newOptionString, IVI_MAX_MESSAGE_BUF_SIZE);
            *isLogicalName = VI_TRUE;
        } else {
            copyBounded(resourceName, newResourceName, IVI_MAX_MESSAGE_BUF_SIZE);
            copyBounded(given, newOptionString, IVI_MAX_MESSAGE_BUF_SIZE);
            *isLogicalName = VI_FALSE;
        }
        return VI_SUCCESS;
    });
}

ViStatus Ivi_Alloc(ViSession vi, ViInt32 memBlockSize, ViAddr* memBlockPtr) {
    return sessionCall(__func__, {vi, 0, memBlockSize, nullptr, {}}, [&](Session& session) {
        requirePointer(memBlockPtr);
        // Must come before the cast below, which would turn -1 into the largest std::size_t. A
        // size of 0 is passed on to the session.
        if (memBlockSize < 0) throw EngineError(IVI_ERROR_INVALID_VALUE);
        *memBlockPtr = session.allocate(static_cast<std::size_t>(memBlockSize));
        return VI_SUCCESS;
    });
}

ViStatus Ivi_Free(ViSession vi, ViAddr memBlockPtr) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, {}}, [&](Session& session) {
        // A null pointer is accepted and does nothing. A pointer the session does not know as one
        // of its blocks is an error, so a block must be freed through the session that allocated
        // it.
        if (memBlockPtr != nullptr && !session.release(memBlockPtr)) throw EngineError(IVI_ERROR_INVALID_VALUE);
        return VI_SUCCESS;
    });
}

ViStatus Ivi_FreeAll(ViSession vi) {
    return sessionCall(__func__, {vi, 0, 0, nullptr, {}}, [&](Session& session) {
        // Ends every block of this session at once; the session itself stays usable.
        session.releaseAll();
        return VI_SUCCESS;
    });
}

}  // extern "C"
