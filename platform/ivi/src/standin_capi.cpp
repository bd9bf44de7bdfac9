// The stand-in's control functions (ivi_standin.h) and its load counter.
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "EngineCall.h"
#include "InherentAttributes.h"
#include "LogicalNames.h"
#include "RangeTableStore.h"

using namespace ivistandin;

namespace {

// The count lives in the process environment, under a name that holds the
// process id: it survives an unload and reload of the library, and a child
// process starts its own.
std::string loadCountVariable() {
    // Process 4711, for example, uses VU_IVI_STANDIN_LOADS_4711. The id is read on each call, so a
    // forked child looks under its own name even though it inherits the parent's variable.
    return "VU_IVI_STANDIN_LOADS_" + std::to_string(static_cast<long>(getpid()));
}

int readLoadCount() {
    // No variable yet means no load counted yet, so the first load starts from 0.
    const char* text = std::getenv(loadCountVariable().c_str());
    return text != nullptr ? std::atoi(text) : 0;
}

// Runs whenever the loader brings the library in, before any exported function can be called
// through it.
__attribute__((constructor)) void countLoad() {
    // The last argument lets setenv replace an existing value. The first load writes "1", a reload
    // reads that and writes "2"; without replacing, the count would stay at 1.
    setenv(loadCountVariable().c_str(), std::to_string(readLoadCount() + 1).c_str(), 1);
}

// A count read off the lock of session vi; 0 when vi names no session.
template <typename Count>
int countOnLock(ViSession vi, Count count) {
    // The callers are C functions that return a plain count, so no exception may leave here; a
    // failure reads as 0.
    try {
        // The lock is passed to count without being taken, so a test can read the counts while
        // another thread holds it.
        const auto session = SessionRegistry::instance().find(vi);
        return session != nullptr ? count(session->lock()) : 0;
    } catch (...) {
        return 0;
    }
}

}  // namespace

extern "C" {

void IviStandIn_SetAttributeViInt32(ViSession vi, ViAttr attributeId, ViInt32 value) {
    try {
        // Creates the session if vi names none, so a test can set attributes without going through
        // Ivi_SpecificDriverNew.
        auto session = SessionRegistry::instance().findOrCreate(vi);
        SessionLockGuard guard(session->lock());
        Attribute* attribute = session->attributes().find(attributeId);
        if (attribute == nullptr) {
            // An unknown attribute is added as a ViInt32 that starts at 0, which then passes the
            // type test below.
            attribute = &session->attributes().add(
                std::make_unique<Attribute>(attributeId, "", ViInt32{0}, 0, std::string()));
        }
        // An existing attribute of another type, or one with a repeated capability, is left
        // unchanged, and the caller is not told.
        if (attribute->type() == IVI_VAL_INT32 && attribute->repCap().empty())
            attribute->instance("").value = value;
    } catch (...) {
    }
}

void IviStandIn_Reset(void) {
    // Sessions, names, range tables and controls are shared by the whole process; the error
    // information cleared last is the calling thread's alone. The load count is kept.
    SessionRegistry::instance().clear();
    LogicalNames::instance().clear();
    RangeTableStore::instance().clear();
    StandInControls::instance().reset();
    threadErrorInfo().clear();
}

int IviStandIn_LoadCount(void) {
    return readLoadCount();
}

void IviStandIn_SetNextResult(const char* function, ViStatus status) {
    if (function == nullptr) return;
    try {
        // If this throws, no result is forced and the test gets no sign of it.
        StandInControls::instance().forceNextResult(function, status);
    } catch (...) {
    }
}

void IviStandIn_SetNextResultForAttribute(const char* function, ViAttr attributeId,
                                          ViStatus status) {
    if (function == nullptr) return;
    try {
        // Unlike the function above, this ties the forced result to one attribute as well as to
        // the function name.
        StandInControls::instance().forceNextResult(function, attributeId, status);
    } catch (...) {
    }
}

void IviStandIn_SetRecording(ViBoolean on) {
    StandInControls::instance().setRecording(on != VI_FALSE);
}

int IviStandIn_CallCount(const char* function) {
    if (function == nullptr) return 0;
    try {
        // A null name or a failure gives 0, the same as a function never called.
        return StandInControls::instance().callCount(function);
    } catch (...) {
        return 0;
    }
}

int IviStandIn_CallLogSize(void) {
    return StandInControls::instance().logSize();
}

ViBoolean IviStandIn_CallLogEntry(int index, IviStandInCall* call) {
    if (call == nullptr) return VI_FALSE;
    // The entry is copied into the caller's struct; VI_FALSE means that there was none to give at
    // this index.
    return StandInControls::instance().logEntry(index, *call) ? VI_TRUE : VI_FALSE;
}

void IviStandIn_AddLogicalName(const char* logicalName, const char* resourceName,
                               const char* optionString) {
    if (logicalName == nullptr) return;
    try {
        // Names added here are the ones Ivi_GetInfoFromResourceName looks up.
        LogicalNames::instance().add(logicalName, resourceName, optionString);
    } catch (...) {
    }
}

int IviStandIn_SessionCount(void) {
    return static_cast<int>(SessionRegistry::instance().size());
}

int IviStandIn_LockQueueLength(ViSession vi) {
    return countOnLock(vi, [](SessionLock& lock) { return lock.queueLength(); });
}

int IviStandIn_LockSpinLineLength(ViSession vi) {
    return countOnLock(vi, [](SessionLock& lock) { return lock.spinLineLength(); });
}

void IviStandIn_SetLockSpinTimes(ViInt64 spinNanoseconds, ViInt64 headWaitNanoseconds) {
    // Static, so the times apply to the locks of all sessions. Both are in nanoseconds: 1000000 is
    // one millisecond.
    SessionLock::setSpinTimes(std::chrono::nanoseconds(spinNanoseconds),
                              std::chrono::nanoseconds(headWaitNanoseconds));
}

void IviStandIn_SetRegistryHook(void (*hook)(void)) {
    // One hook for the process, not one for each session. It is a plain function pointer, so a
    // test must pass its state through globals.
    SessionRegistry::setHook(hook);
}

void IviStandIn_SetRegistryFindHook(void (*hook)(void)) {
    SessionRegistry::setFindHook(hook);
}

}  // extern "C"
