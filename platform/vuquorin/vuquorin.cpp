// Stand-in for the synchronisation library libvuquorin.so: the eight
// functions a scope session's client binds, with a registration table and
// the test controls of vuquorin_standin.h. It reaches a session only through
// the callback records handed in at registration.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "quorinch/LockstepFunctionTables.h"
#include "vuquorin_standin.h"

using quorinch::LockstepSessionExtraFunctions;
using quorinch::LockstepSessionFunctions;

extern "C" void __lsan_ignore_object(const void*) __attribute__((weak));

namespace {

struct Registration {
    uint32_t versionA;
    uint32_t versionB;
    LockstepSessionFunctions* functions;
    LockstepSessionExtraFunctions* extraFunctions;
    uint64_t word;
};

struct State {
    std::mutex mutex;
    std::map<uint32_t, Registration> registrations;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint64_t, uint64_t>> timestamps;
    std::map<std::string, size_t> calls;
    std::vector<uint32_t> unregistered;
    int32_t refuseRegistration = 0;
    int32_t failUnregistration = 0;
    uint32_t nextKey = 0x10000;
};

State* makeState() {
    auto* state = new State;
    // Deliberately never freed, so that it outlives every caller, also at
    // exit; a leak checker is told so, since the pointer to it disappears when
    // the library is unloaded before the process ends.
    if (__lsan_ignore_object != nullptr) __lsan_ignore_object(state);
    return state;
}

State& state() {
    static State* instance = makeState();
    return *instance;
}

// Writes code and a one-member JSON text, with the status rule that an error
// never replaces another and a warning only a clean status.
void report(vuStatus* status, int32_t code, const char* text) {
    if (status == nullptr || code == 0) return;
    if (status->code < 0 || (status->code > 0 && code > 0)) return;
    status->code = code;
    const std::string json = std::string("{\"vuquorin_standin\":\"") + text + "\"}";
    if (status->allocator != nullptr &&
        status->allocator(status, static_cast<int32_t>(json.size() + 1)) &&
        status->json != nullptr) {
        std::memcpy(status->json, json.c_str(), json.size() + 1);
    }
}

void count(const char* function) {
    std::lock_guard<std::mutex> lock(state().mutex);
    ++state().calls[function];
}

// The registration under key, copied out under the lock; the callbacks are
// called without it, as they may call back into the library.
bool find(uint32_t key, Registration& out) {
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().registrations.find(key);
    if (found == state().registrations.end()) return false;
    out = found->second;
    return true;
}

template <typename Table>
const Table* tableOf(const quorinch::CallbackEntry& entry) {
    return entry.context != nullptr ? static_cast<const Table*>(entry.functions) : nullptr;
}

bool registerUnder(uint32_t key, const Registration& registration, vuStatus* status) {
    std::lock_guard<std::mutex> lock(state().mutex);
    if (state().refuseRegistration != 0) {
        const int32_t code = state().refuseRegistration;
        state().refuseRegistration = 0;
        report(status, code, "registration refused");
        return false;
    }
    state().registrations[key] = registration;
    return true;
}

}  // namespace

#define VUQUORIN_EXPORT extern "C" __attribute__((visibility("default")))

VUQUORIN_EXPORT void vuquorin_registerSession(uint32_t session, uint32_t versionA,
                                              uint32_t versionB,
                                              LockstepSessionFunctions* functions,
                                              LockstepSessionExtraFunctions* extraFunctions,
                                              uint64_t word, vuStatus* status) {
    count("vuquorin_registerSession");
    registerUnder(session, Registration{versionA, versionB, functions, extraFunctions, word},
                  status);
}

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

VUQUORIN_EXPORT void vuquorin_unregisterSession(uint32_t key, vuStatus* status) {
    count("vuquorin_unregisterSession");
    std::lock_guard<std::mutex> lock(state().mutex);
    state().unregistered.push_back(key);
    state().registrations.erase(key);
    if (state().failUnregistration != 0) {
        report(status, state().failUnregistration, "unregistration failed");
        state().failUnregistration = 0;
    }
}

VUQUORIN_EXPORT uint32_t vuquorin_getRefTimestamp(uint32_t key, uint32_t record,
                                                  uint64_t* numerator, uint64_t* denominator,
                                                  vuStatus* status) {
    count("vuquorin_getRefTimestamp");
    if (numerator == nullptr || denominator == nullptr) {
        report(status, -1, "null timestamp output");
        return 0;
    }
    std::lock_guard<std::mutex> lock(state().mutex);
    const auto found = state().timestamps.find({key, record});
    if (found == state().timestamps.end()) return 0;
    *numerator = found->second.first;
    *denominator = found->second.second;
    // Only the low byte tells availability; the upper bytes carry noise.
    return 0xA5A5A501u;
}

#ifndef VUQUORIN_STANDIN_WITHOUT_REMOTE_REGISTRATION
VUQUORIN_EXPORT void vuquorin_registerRemoteSession(uint32_t, uint32_t, uint32_t, uint32_t,
                                                    uint64_t, uint64_t, vuStatus*) {
    count("vuquorin_registerRemoteSession");
}
#endif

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
    std::lock_guard<std::mutex> lock(state().mutex);
    state().registrations.clear();
    state().timestamps.clear();
    state().calls.clear();
    state().unregistered.clear();
    state().refuseRegistration = 0;
    state().failUnregistration = 0;
    state().nextKey = 0x10000;
}

VUQUORIN_EXPORT void vuquorin_standin_refuseNextRegistration(int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().refuseRegistration = code;
}

VUQUORIN_EXPORT void vuquorin_standin_failNextUnregistration(int32_t code) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().failUnregistration = code;
}

VUQUORIN_EXPORT bool vuquorin_standin_registration(uint32_t key, uint32_t* versionA,
                                                   uint32_t* versionB, const void** functions,
                                                   const void** extraFunctions, uint64_t* word) {
    Registration registration;
    if (!find(key, registration)) return false;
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
    for (size_t i = 0; i < all.size() && i < capacity && keys != nullptr; ++i) keys[i] = all[i];
    return all.size();
}

VUQUORIN_EXPORT void vuquorin_standin_setRefTimestamp(uint32_t key, uint32_t record,
                                                      uint64_t numerator, uint64_t denominator) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().timestamps[{key, record}] = {numerator, denominator};
}

namespace {

// Runs call(table, context) on the object of one entry (member of the first
// or the second record) of the registration under key.
template <typename Table, typename Record, typename Call>
bool callThrough(uint32_t key, quorinch::CallbackEntry Record::*member, Call&& call) {
    Registration registration;
    if (!find(key, registration)) return false;
    const Record* record;
    if constexpr (std::is_same_v<Record, LockstepSessionFunctions>) {
        record = registration.functions;
    } else {
        record = registration.extraFunctions;
    }
    if (record == nullptr) return false;
    const quorinch::CallbackEntry& entry = record->*member;
    const Table* table = tableOf<Table>(entry);
    if (table == nullptr) return false;
    call(*table, entry.context);
    return true;
}

constexpr auto attributeEntry = &LockstepSessionFunctions::attributeController;

struct Delivery {
    char* text;
    size_t size;
    size_t* deliveries;
};

void receiveText(void* context, const char* text, size_t length, vuStatus*) {
    auto* delivery = static_cast<Delivery*>(context);
    if (delivery->deliveries != nullptr) ++*delivery->deliveries;
    if (delivery->text == nullptr || delivery->size == 0) return;
    const size_t n = length < delivery->size - 1 ? length : delivery->size - 1;
    std::memcpy(delivery->text, text, n);
    delivery->text[n] = '\0';
}

}  // namespace

using quorinch::LockstepAdjustmentFunctions;
using quorinch::LockstepAttributeControllerFunctions;
using quorinch::LockstepControllerFunctions;
using quorinch::LockstepTimestampAdjusterFunctions;

VUQUORIN_EXPORT bool vuquorin_standin_getAttributeInt32(uint32_t key, const char* channel,
                                                        int32_t id, int32_t* value,
                                                        vuStatus* status) {
    return callThrough<LockstepAttributeControllerFunctions>(
        key, attributeEntry, [&](const LockstepAttributeControllerFunctions& t, void* c) {
            const int32_t result = t.getAttributeInt32(c, channel, id, status);
            if (value != nullptr) *value = result;
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeInt32(uint32_t key, const char* channel,
                                                        int32_t id, int32_t value,
                                                        vuStatus* status) {
    return callThrough<LockstepAttributeControllerFunctions>(
        key, attributeEntry, [&](const LockstepAttributeControllerFunctions& t, void* c) {
            t.setAttributeInt32(c, channel, id, value, status);
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_getAttributeString(uint32_t key, const char* channel,
                                                         int32_t id, char* text, size_t size,
                                                         size_t* deliveries, vuStatus* status) {
    Delivery delivery{text, size, deliveries};
    return callThrough<LockstepAttributeControllerFunctions>(
        key, attributeEntry, [&](const LockstepAttributeControllerFunctions& t, void* c) {
            t.getAttributeString(c, channel, id, &delivery, &receiveText, status);
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_setAttributeString(uint32_t key, const char* channel,
                                                         int32_t id, const char* value,
                                                         vuStatus* status) {
    return callThrough<LockstepAttributeControllerFunctions>(
        key, attributeEntry, [&](const LockstepAttributeControllerFunctions& t, void* c) {
            t.setAttributeString(c, channel, id, value, status);
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_isDone(uint32_t key, bool* done, vuStatus* status) {
    return callThrough<LockstepControllerFunctions>(
        key, &LockstepSessionFunctions::controller,
        [&](const LockstepControllerFunctions& t, void* c) {
            const bool result = t.isDone(c, status);
            if (done != nullptr) *done = result;
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_adjustLockstepCoarse(uint32_t key, int32_t amount,
                                                           vuStatus* status) {
    return callThrough<LockstepAdjustmentFunctions>(
        key, &LockstepSessionFunctions::adjustment,
        [&](const LockstepAdjustmentFunctions& t, void* c) {
            t.adjustLockstepCoarse(c, 0, amount, status);
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_adjustSampleClockTimebaseCoarse(uint32_t key, double value,
                                                                      vuStatus* status) {
    return callThrough<LockstepAdjustmentFunctions>(
        key, &LockstepSessionFunctions::adjustment,
        [&](const LockstepAdjustmentFunctions& t, void* c) {
            t.adjustSampleClockTimebaseCoarse(c, value, status);
        });
}

VUQUORIN_EXPORT bool vuquorin_standin_getTimestampAdjustment(uint32_t key, uint32_t record,
                                                             uint64_t* numerator,
                                                             uint64_t* denominator, bool* available,
                                                             vuStatus* status) {
    return callThrough<LockstepTimestampAdjusterFunctions>(
        key, &LockstepSessionExtraFunctions::timestampAdjuster,
        [&](const LockstepTimestampAdjusterFunctions& t, void* c) {
            const bool result = t.getTimestampAdjustment(c, record, numerator, denominator, status);
            if (available != nullptr) *available = result;
        });
}

namespace {

// The lock pair and session number of the record's fourth entry.
bool lockEntry(uint32_t key, const quorinch::ClientLockPair*& pair, uintptr_t& session) {
    Registration registration;
    if (!find(key, registration)) return false;
    const quorinch::CallbackEntry& entry = registration.functions->clientLock;
    pair = static_cast<const quorinch::ClientLockPair*>(entry.functions);
    session = reinterpret_cast<uintptr_t>(entry.context);
    return pair != nullptr;
}

}  // namespace

VUQUORIN_EXPORT bool vuquorin_standin_lockSession(uint32_t key, bool* handled, vuStatus* status) {
    const quorinch::ClientLockPair* pair = nullptr;
    uintptr_t session = 0;
    if (!lockEntry(key, pair, session) || pair->lock == nullptr) return false;
    pair->lock(session, handled, status);
    return true;
}

VUQUORIN_EXPORT bool vuquorin_standin_unlockSession(uint32_t key, vuStatus* status) {
    const quorinch::ClientLockPair* pair = nullptr;
    uintptr_t session = 0;
    if (!lockEntry(key, pair, session) || pair->unlock == nullptr) return false;
    pair->unlock(session, status);
    return true;
}
