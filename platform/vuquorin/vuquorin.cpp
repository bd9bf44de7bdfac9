// Stand-in for the synchronisation library libvuquorin.so: the eight
// functions a scope session's client binds, with a registration table and
// the test controls of vuquorin_standin.h. It reaches a session only through
// the callback records handed in at registration.
#include <cstring>
#include <mutex>
#include <string>

#include "SessionCallbacks.h"
#include "StandInState.h"
#include "SynchronizeRun.h"
#include "quorinch/LockstepFunctionTables.h"
#include "vuquorin_standin.h"

using quorinch::LockstepSessionExtraFunctions;
using quorinch::LockstepSessionFunctions;
using vuquorin_standin::Registration;
using vuquorin_standin::report;
using vuquorin_standin::SessionCallbacks;
using vuquorin_standin::state;

namespace {

// Only the low byte of a timestamp answer tells availability; the upper
// bytes carry noise that a caller must not look at.
constexpr uint32_t kTimestampAvailable = 0xA5A5A501u;

// Takes the state mutex itself, and a std::mutex must not be locked twice by one thread, so
// callers must not hold it. The library functions call this before anything else, so refused and
// invalid calls are counted too.
void count(const char* function) {
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().calls[function];
}

// Stores the registration under key, replacing one that is already there. A pending refusal is
// used up by this call: with -5 set beforehand, this registration is refused with -5 and the
// following one goes through.
bool registerUnder(uint32_t key, const Registration& registration, vuStatus* status) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().refuseRegistration != 0) {
        const int32_t code = state().refuseRegistration;
        state().refuseRegistration = 0;
        report(status, code, "registration refused");
        return false;
    }
    Registration& registered = state().registrations[key] = registration;
    // Set on the stored entry, after the assignment that would overwrite it. A second registration
    // under the same key thus gets a new serial even when all its arguments are equal.
    registered.serial = state().nextSerial++;
    return true;
}

// Runs call(session) on the registration under key, held against its
// unregistering until the call ends; false when there is none.
template <typename Call>
bool withSession(uint32_t key, Call&& call) {
    SessionCallbacks session;
    // The result is false both when bind fails and when the call itself returns false; callers
    // cannot tell the two apart.
    return session.bind(key) && call(session);
}

}  // namespace

// C linkage keeps the names unmangled for a lookup by name, and the visibility attribute exports
// them even when the build hides symbols by default.
#define VUQUORIN_EXPORT extern "C" __attribute__((visibility("default")))

// The caller picks the key, and using it again replaces the earlier entry. The records are kept as
// pointers, so they must outlive the registration; a refusal shows in status alone.
VUQUORIN_EXPORT void vuquorin_registerSession(uint32_t session, uint32_t versionA,
                                              uint32_t versionB,
                                              LockstepSessionFunctions* functions,
                                              LockstepSessionExtraFunctions* extraFunctions,
                                              uint64_t word, vuStatus* status) {
    count("vuquorin_registerSession");
    registerUnder(session, Registration{versionA, versionB, functions, extraFunctions, word},
                  status);
}

// Takes a number before it is known whether the registration is accepted, so a refusal uses one
// up: after a reset, a refused first call returns 0 and an accepted second one returns 0x10001.
VUQUORIN_EXPORT uint32_t vuquorin_registerSessionGetKey(
    uint32_t versionA, uint32_t versionB, LockstepSessionFunctions* functions,
    LockstepSessionExtraFunctions* extraFunctions, uint64_t word, vuStatus* status) {
    count("vuquorin_registerSessionGetKey");
    uint32_t key;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        key = state().nextKey++;
    }
    if (!registerUnder(key, Registration{versionA, versionB, functions, extraFunctions, word},
                       status)) {
        return 0;
    }
    return key;
}

// Returns once no call of the library is inside the session any more (a
// relayed timestamp question, a synchronisation run): the caller frees its
// callback records after it.
VUQUORIN_EXPORT void vuquorin_unregisterSession(uint32_t key, vuStatus* status) {
    count("vuquorin_unregisterSession");
    vuquorin_standin::unregisterAndWait(key, status);
}

// A pair the test set for (key, record) is the answer; otherwise the
// question goes to the timestamp adjuster of the session registered under
// key, as the real library relays the master's answer. Without such a
// session or adjuster, or when the adjuster reports an error, the answer is
// 0 (not available); only the adjuster writes into the status.
VUQUORIN_EXPORT uint32_t vuquorin_getRefTimestamp(uint32_t key, uint32_t record,
                                                  uint64_t* numerator, uint64_t* denominator,
                                                  vuStatus* status) {
    count("vuquorin_getRefTimestamp");
    if (numerator == nullptr || denominator == nullptr) {
        report(status, VUQUORIN_STANDIN_INVALID_ARGUMENT, "null timestamp output");
        return 0;
    }
    {
        // The lock covers the table lookup and ends before the relay: the session's own code runs
        // there, and it may call back into functions that take this mutex.
        std::lock_guard<std::mutex> lock(state().mutex);
        const auto found = state().timestamps.find({key, record});
        if (found != state().timestamps.end()) {
            *numerator = found->second.first;
            *denominator = found->second.second;
            // This path needs no registration under key and leaves status as it was, even if it
            // already holds an error.
            return kTimestampAvailable;
        }
    }
    bool available = false;
    const bool asked = withSession(key, [&](const SessionCallbacks& session) {
        return session.getTimestampAdjustment(record, numerator, denominator, &available, status);
    });
    // The adjuster also answers true when it reports an error.
    if (!asked || !available || (status != nullptr && status->code < 0)) return 0;
    // An error that status still holds from before the call gives 0 on the relay path as well. The
    // outputs went straight to the adjuster, so they may have been written even when the answer is
    // 0; the caller has to test the low byte first, here 0xA5A5A501 & 0xFF = 1.
    return kTimestampAvailable;
}

#ifndef VUQUORIN_STANDIN_WITHOUT_REMOTE_REGISTRATION
// Counts the call and leaves status untouched. Defining the macro above keeps this symbol out of
// the library, so that a lookup by name fails.
VUQUORIN_EXPORT void vuquorin_registerRemoteSession(uint32_t, uint32_t, uint32_t, uint32_t,
                                                    uint64_t, uint64_t, vuStatus*) {
    count("vuquorin_registerRemoteSession");
}
#endif

// This function and the two below record the call and do not touch status, so a caller sees no
// error from them.
VUQUORIN_EXPORT void vuquorin_unregisterRemoteSession(uint32_t, vuStatus*) {
    count("vuquorin_unregisterRemoteSession");
}

VUQUORIN_EXPORT void vuquorin_getServerSessionFromRemoteClientSession(uint32_t, uint64_t,
                                                                      vuStatus*) {
    count("vuquorin_getServerSessionFromRemoteClientSession");
}

VUQUORIN_EXPORT void vuquorin_getRemoteClientSessionFromServerSession(uint32_t, uint64_t,
                                                                      vuStatus*) {
    count("vuquorin_getRemoteClientSessionFromServerSession");
}

// ---- test controls ----

VUQUORIN_EXPORT void vuquorin_standin_reset(void) {
    // One lock spans all the clearing, so no thread that takes the mutex sees a half-cleared
    // state. nextKey starts over and keys repeat after a reset, while nextSerial is left to go on,
    // which sets a new registration apart from an old one under the same key.
    std::lock_guard<std::mutex> lock(state().mutex);
    state().registrations.clear();
    state().timestamps.clear();
    state().calls.clear();
    state().unregistered.clear();
    state().callbackLog.clear();
    state().measurements.clear();
    state().refuseRegistration = 0;
    state().failUnregistration = 0;
    state().doneTimeoutMs = vuquorin_standin::kDefaultDoneTimeoutMs;
    state().callbackDelayUs = 0;
    state().nextKey = 0x10000;
}

// One code is kept, not a queue: a second call before the registration replaces the first, and 0
// withdraws the refusal.
VUQUORIN_EXPORT void vuquorin_standin_refuseNextRegistration(int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().refuseRegistration = code;
}

VUQUORIN_EXPORT void vuquorin_standin_failNextUnregistration(int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().failUnregistration = code;
}

VUQUORIN_EXPORT void vuquorin_standin_setCallbackDelay(int32_t microseconds) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().callbackDelayUs = microseconds < 0 ? 0 : microseconds;
}

VUQUORIN_EXPORT bool vuquorin_standin_registration(uint32_t key, uint32_t* versionA,
                                                   uint32_t* versionB, const void** functions,
                                                   const void** extraFunctions, uint64_t* word) {
    // The lookup fills a local object, and the outputs are written from that. Null outputs are
    // skipped, and without a registration none is written.
    Registration registration;
    if (!vuquorin_standin::find(key, registration)) return false;
    if (versionA) *versionA = registration.versionA;
    if (versionB) *versionB = registration.versionB;
    if (functions) *functions = registration.functions;
    if (extraFunctions) *extraFunctions = registration.extraFunctions;
    if (word) *word = registration.word;
    return true;
}

VUQUORIN_EXPORT size_t vuquorin_standin_registrationCount(void) {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().registrations.size();
}

VUQUORIN_EXPORT size_t vuquorin_standin_callCount(const char* function) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().calls.find(function != nullptr ? function : "");
    return found == state().calls.end() ? 0 : found->second;
}

VUQUORIN_EXPORT size_t vuquorin_standin_unregisteredKeys(uint32_t* keys, size_t capacity) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto& all = state().unregistered;
    // With three keys and a capacity of 2, the first two are copied and 3 is returned; a null
    // array just asks for the number.
    for (size_t i = 0; i < all.size() && i < capacity && keys != nullptr; ++i) keys[i] = all[i];
    return all.size();
}

VUQUORIN_EXPORT void vuquorin_standin_setRefTimestamp(uint32_t key, uint32_t record,
                                                      uint64_t numerator, uint64_t denominator) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().timestamps[{key, record}] = {numerator, denominator};
}

namespace {

// Carries the caller's buffer and counter through the void* context of the string callback. It
// lives on the stack of vuquorin_standin_getAttributeString, so the session must deliver before
// that call returns.
struct Delivery {
    char* text;
    size_t size;
    size_t* deliveries;
};

// Copies at most size - 1 bytes and ends them with a NUL: 10 bytes of text into a buffer of 4 give
// 3 bytes and the NUL at index 3. A null text gives an empty result, and after several deliveries
// the buffer holds the last one.
void receiveText(void* context, const char* text, size_t length, vuStatus*) {
    auto* delivery = static_cast<Delivery*>(context);
    // Counted before the buffer is looked at, so deliveries are seen even without one. The counter
    // is added to, not set, so the caller chooses its start value.
    if (delivery->deliveries != nullptr) ++*delivery->deliveries;
    if (delivery->text == nullptr || delivery->size == 0) return;
    const size_t n = length < delivery->size - 1 ? length : delivery->size - 1;
    if (text != nullptr) std::memcpy(delivery->text, text, n);
    delivery->text[text != nullptr ? n : 0] = '\0';
}

}  // namespace

VUQUORIN_EXPORT bool vuquorin_standin_getAttributeInt32(uint32_t key, const char* channel,
                                                        int32_t id, int32_t* value,
                                                        vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.getAttributeInt32(channel, id, value, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeInt32(uint32_t key, const char* channel,
                                                        int32_t id, int32_t value,
                                                        vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.setAttributeInt32(channel, id, value, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeUInt32(uint32_t key, const char* channel,
                                                         int32_t id, uint32_t value,
                                                         vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.setAttributeUInt32(channel, id, value, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeBool(uint32_t key, const char* channel,
                                                       int32_t id, bool value, vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.setAttributeBool(channel, id, value, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_getAttributeString(uint32_t key, const char* channel,
                                                         int32_t id, char* text, size_t size,
                                                         size_t* deliveries, vuStatus* status) {
    Delivery delivery{text, size, deliveries};
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.getAttributeString(channel, id, &delivery, &receiveText, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeString(uint32_t key, const char* channel,
                                                         int32_t id, const char* value,
                                                         vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.setAttributeString(channel, id, value, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_isDone(uint32_t key, bool* done, vuStatus* status) {
    return withSession(
        key, [&](const SessionCallbacks& session) { return session.isDone(done, status); });
}

VUQUORIN_EXPORT bool vuquorin_standin_adjustLockstepCoarse(uint32_t key, int32_t amount,
                                                           vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.adjustLockstepCoarse(amount, status);
    });
}

VUQUORIN_EXPORT bool vuquorin_standin_adjustSampleClockTimebaseCoarse(uint32_t key, double value,
                                                                      vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.adjustSampleClockTimebaseCoarse(value, status);
    });
}

// Goes straight to the session: unlike vuquorin_getRefTimestamp, it does not look at the pairs set
// by the test, checks no pointer here and leaves availability as a separate output.
VUQUORIN_EXPORT bool vuquorin_standin_getTimestampAdjustment(uint32_t key, uint32_t record,
                                                             uint64_t* numerator,
                                                             uint64_t* denominator, bool* available,
                                                             vuStatus* status) {
    return withSession(key, [&](const SessionCallbacks& session) {
        return session.getTimestampAdjustment(record, numerator, denominator, available, status);
    });
}

// The hold on the registration ends with this call, while the session's lock stays taken until it
// is unlocked, so an unregistering may come between the two.
VUQUORIN_EXPORT bool vuquorin_standin_lockSession(uint32_t key, bool* handled, vuStatus* status) {
    return withSession(
        key, [&](const SessionCallbacks& session) { return session.lock(handled, status); });
}

// Hands on the caller's status, unlike unlockAll, so it must not hold an error if the lock is to
// be released.
VUQUORIN_EXPORT bool vuquorin_standin_unlockSession(uint32_t key, vuStatus* status) {
    return withSession(key,
                       [&](const SessionCallbacks& session) { return session.unlock(status); });
}

VUQUORIN_EXPORT void vuquorin_standin_synchronize(uint32_t masterKey, const uint32_t* slaveKeys,
                                                  size_t count, vuStatus* status) {
    // SynchronizeRun reads status without a null test, so this guard has to come first. Codes
    // above 0 are let through.
    if (status == nullptr || status->code < 0) return;
    vuquorin_standin::SynchronizeRun(masterKey, slaveKeys, count, status).run();
}

VUQUORIN_EXPORT bool vuquorin_standin_lastMeasurement(uint32_t key, int pass, double* seconds) {
    // Keeps pass - 1 within the two slots: pass 1 reads slot 0, which measure(0) filled. After a
    // run that failed while adjusting, pass 1 still has an answer and pass 2 gives false.
    if (pass != 1 && pass != 2) return false;
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().measurements.find(key);
    if (found == state().measurements.end() || !found->second.taken[pass - 1]) return false;
    if (seconds != nullptr) *seconds = found->second.seconds[pass - 1];
    return true;
}

VUQUORIN_EXPORT void vuquorin_standin_setUnregisterHook(void (*hook)(void)) {
    vuquorin_standin::setUnregisterHook(hook);
}

VUQUORIN_EXPORT void vuquorin_standin_setDoneTimeout(int32_t milliseconds) {
    std::lock_guard<std::mutex> lock(state().mutex);
    // A negative limit becomes 0, which still allows one poll of a session before the timeout is
    // reported.
    state().doneTimeoutMs = milliseconds < 0 ? 0 : milliseconds;
}

VUQUORIN_EXPORT size_t vuquorin_standin_callbackLog(char* buffer, size_t size) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        for (const std::string& line : state().callbackLog) text += line + "\n";
    }
    // With a log of one line "lock(3)", 8 bytes with its line end, and a size of 5, the buffer
    // gets "lock" and the NUL, and 8 is returned. To get everything, the buffer needs the returned
    // length plus one.
    if (buffer != nullptr && size > 0) {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        std::memcpy(buffer, text.data(), n);
        buffer[n] = '\0';
    }
    return text.size();
}
