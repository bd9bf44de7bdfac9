/*
 * Turns method calls into calls of the function pointers a session registered. Binding copies the
 * registration found under a key, and until then the tables are null and calls answer false. Each
 * forwarding method picks one entry of those tables, and a shared helper checks it, logs the call,
 * pauses if told to and then calls it. The returned bool says whether the call was made, while the
 * callee's own outcome arrives in the status and the out pointers. The tables stay in the
 * session's memory, so calls through them need the hold, whereas lock and unlock work from copied
 * pointers.
 */
#include "SessionCallbacks.h"

#include <chrono>
#include <cstdio>
#include <thread>
#include <type_traits>

namespace vuquorin_standin {

using quorinch::CallbackEntry;
using quorinch::LockstepAdjustmentFunctions;
using quorinch::LockstepAttributeControllerFunctions;
using quorinch::LockstepControllerFunctions;
using quorinch::LockstepDriverClientFunctions;
using quorinch::LockstepSessionExtraFunctions;
using quorinch::LockstepSessionFunctions;
using quorinch::LockstepTimestampAdjusterFunctions;

namespace {

// Lives at namespace scope because entry() returns references. With both pointers null it fails
// has(), so a missing table needs no separate branch in the methods.
const CallbackEntry kNoEntry{nullptr, nullptr};

// The table of an entry that carries an object, else null.
template <typename Table>
const Table* tableOf(const CallbackEntry& entry) {
    // A null context counts as a missing entry even when the table is set. The cast is unchecked,
    // so the caller must name the Table that belongs to this entry.
    return entry.context != nullptr ? static_cast<const Table*>(entry.functions) : nullptr;
}

template <typename Table, typename Function>
bool has(const CallbackEntry& entry, Function Table::*function) {
    const Table* table = tableOf<Table>(entry);
    return table != nullptr && table->*function != nullptr;
}

// The pause of a slow library before a callback (test control).
void pauseBeforeCallback() {
    // The delay is copied under the mutex and slept after its release. Sleeping with it held would
    // stall other threads' logging and lookups for the whole pause.
    int32_t delayUs;
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        delayUs = state().callbackDelayUs;
    }
    if (delayUs > 0) std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
}

// Logs line and runs call(function, context) when the entry's table holds the
// function; false (nothing logged, nothing called) when it does not.
template <typename Table, typename Function, typename Call>
bool through(const CallbackEntry& entry, Function Table::*function, std::string line, Call&& call) {
    if (!has(entry, function)) return false;
    // Logging comes before the call, so lines from calls that the callback itself triggers follow
    // its own line. The mutex is free again by the time the callback runs, which lets it call back
    // into the library.
    appendLog(std::move(line));
    pauseBeforeCallback();
    // The entry is read again here, after the pause, so the session's records must outlive the
    // pause and the call.
    call(tableOf<Table>(entry)->*function, entry.context);
    return true;
}

constexpr auto kAttributes = &LockstepSessionFunctions::attributeController;
constexpr auto kController = &LockstepSessionFunctions::controller;
constexpr auto kDriver = &LockstepSessionFunctions::driverClient;
constexpr auto kAdjustment = &LockstepSessionFunctions::adjustment;

}  // namespace

// The state's mutex is released between the lookup and the hold, so the registration may be
// replaced in between. If serial 7 was copied and the key now carries serial 8, hold() gets no
// token and bind answers false.
bool SessionCallbacks::bind(uint32_t key) {
    key_ = key;
    return find(key, registration_) && hold();
}

bool SessionCallbacks::bindForSynchronization(uint32_t key, bool slave, std::string& missing) {
    key_ = key;
    // The lookup fills registration_ before it runs the lambda, so the check sees the new records.
    // It runs with the state's mutex held and therefore must not log or make callbacks, which
    // would lock that mutex again. True means the key was found, even when missing is not empty;
    // on false, missing is left untouched.
    return find(key, registration_,
                [&](const Registration&) { missing = missingForSynchronization(slave); });
}

bool SessionCallbacks::hold() {
    // A token already held is kept, so repeated calls raise the session's call count once. Copies
    // of this object share the token, and the last one to go lowers the count. That release locks
    // the state's mutex, so it must not happen while the mutex is held.
    if (!hold_) hold_ = vuquorin_standin::hold(key_, registration_);
    return hold_ != nullptr;
}

const CallbackEntry& SessionCallbacks::entry(
    CallbackEntry LockstepSessionFunctions::*member) const {
    // The reference points into the session's own table, not into a copy, so it must not be used
    // once the records may have been freed.
    return registration_.functions != nullptr ? registration_.functions->*member : kNoEntry;
}

const CallbackEntry& SessionCallbacks::entry(
    CallbackEntry LockstepSessionExtraFunctions::*member) const {
    return registration_.extraFunctions != nullptr ? registration_.extraFunctions->*member
                                                   : kNoEntry;
}

const quorinch::ClientLockPair* SessionCallbacks::lockPair() const {
    // Points at the copy made during lookup, so nothing of the session's records is read. A
    // session without a lock pair shows up as null functions inside the pair, not as a null
    // result.
    return &registration_.lockPair;
}

std::string SessionCallbacks::line(const char* name) const {
    // For example, key 65536 and the name commit give "commit(65536)".
    return std::string(name) + "(" + std::to_string(key_) + ")";
}

template <typename Argument>
std::string SessionCallbacks::line(const char* name, Argument argument) const {
    std::string number;
    // std::to_string writes doubles with six decimals, which would turn 2.5e-9 into 0.000000. The
    // %.6g format keeps it readable as 2.5e-09, and its longest output fits well within the 32
    // characters.
    if constexpr (std::is_floating_point_v<Argument>) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6g", argument);
        number = text;
    } else {
        number = std::to_string(argument);
    }
    return std::string(name) + "(" + std::to_string(key_) + "," + number + ")";
}

// Names the first lack found, in the order lock pair, attributes, controller, driver client,
// adjustment. It reads the session's tables, so it needs the state's mutex or a hold around it. It
// makes no callback, only tests that the pointers are there.
std::string SessionCallbacks::missingForSynchronization(bool slave) const {
    const quorinch::ClientLockPair* pair = lockPair();
    if (pair == nullptr || pair->lock == nullptr || pair->unlock == nullptr) {
        return "the client-lock pair";
    }
    using A = LockstepAttributeControllerFunctions;
    const CallbackEntry& attributes = entry(kAttributes);
    if (!has(attributes, &A::getAttributeString) || !has(attributes, &A::getAttributeDouble) ||
        !has(attributes, &A::getAttributeInt32) ||
        (slave && !has(attributes, &A::setAttributeString))) {
        return "the attribute controller";
    }
    using C = LockstepControllerFunctions;
    const CallbackEntry& controller = entry(kController);
    if (!has(controller, &C::commit) || !has(controller, &C::initiate) ||
        !has(controller, &C::isDone)) {
        return "the controller";
    }
    using D = LockstepDriverClientFunctions;
    const CallbackEntry& driver = entry(kDriver);
    // The sync pulse is required of a master alone; a slave lacking it still passes.
    if (!has(driver, &D::startTdcMeasurement) || !has(driver, &D::readTdcMeasurement) ||
        !has(driver, &D::disableTdc) || (!slave && !has(driver, &D::sendSyncPulse))) {
        return "the driver client";
    }
    using J = LockstepAdjustmentFunctions;
    const CallbackEntry& adjustment = entry(kAdjustment);
    // A master passes without an adjustment entry. The coarse timebase function is not checked for
    // either role, so its caller has to look at the returned bool.
    if (slave && (!has(adjustment, &J::adjustLockstepCoarse) ||
                  !has(adjustment, &J::adjustSampleClockTimebase))) {
        return "the adjustment";
    }
    return {};
}

// Bypasses the common helper because the pair has its own copied context, for which null is
// accepted, and no test pause applies. True means the function was called; its outcome is left to
// handled and status.
bool SessionCallbacks::lock(bool* handled, vuStatus* status) const {
    const quorinch::ClientLockPair* pair = lockPair();
    if (pair == nullptr || pair->lock == nullptr) return false;
    // The line marks the attempt, not the acquisition: a thread still waiting for the session's
    // lock has already logged it.
    appendLog(line("lock"));
    pair->lock(registration_.lockContext, handled, status);
    return true;
}

bool SessionCallbacks::unlock(vuStatus* status) const {
    const quorinch::ClientLockPair* pair = lockPair();
    if (pair == nullptr || pair->unlock == nullptr) return false;
    // Logged before the release, so whatever the next owner logs after getting the lock comes
    // later in the log.
    appendLog(line("unlock"));
    pair->unlock(registration_.lockContext, status);
    return true;
}

bool SessionCallbacks::getAttributeInt32(const char* channel, int32_t id, int32_t* value,
                                         vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::getAttributeInt32,
                   line("getAttributeInt32", id), [&](auto function, void* context) {
                       // The result is stored even if the callee put an error into status, so
                       // status must be checked before the value is used. When the call is not
                       // made, neither is touched here.
                       const int32_t result = function(context, channel, id, status);
                       if (value != nullptr) *value = result;
                   });
}

bool SessionCallbacks::setAttributeInt32(const char* channel, int32_t id, int32_t value,
                                         vuStatus* status) const {
    // The log line carries the id but not the channel or the value: setting id 12 to 5 or to 6
    // under key 65536 logs the same "setAttributeInt32(65536,12)".
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::setAttributeInt32,
                   line("setAttributeInt32", id), [&](auto function, void* context) {
                       function(context, channel, id, value, status);
                   });
}

bool SessionCallbacks::setAttributeUInt32(const char* channel, int32_t id, uint32_t value,
                                          vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::setAttributeUInt32,
                   line("setAttributeUInt32", id), [&](auto function, void* context) {
                       function(context, channel, id, value, status);
                   });
}

bool SessionCallbacks::setAttributeBool(const char* channel, int32_t id, bool value,
                                        vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::setAttributeBool,
                   line("setAttributeBool", id), [&](auto function, void* context) {
                       function(context, channel, id, value, status);
                   });
}

bool SessionCallbacks::getAttributeDouble(const char* channel, int32_t id, double* value,
                                          vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::getAttributeDouble,
                   line("getAttributeDouble", id), [&](auto function, void* context) {
                       const double result = function(context, channel, id, status);
                       if (value != nullptr) *value = result;
                   });
}

bool SessionCallbacks::getAttributeString(const char* channel, int32_t id, void* userContext,
                                          quorinch::TextCallback callback, vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::getAttributeString,
                   line("getAttributeString", id), [&](auto function, void* context) {
                       // The text goes to the given callback together with userContext, so there
                       // is no out pointer to fill as in the numeric getters.
                       function(context, channel, id, userContext, callback, status);
                   });
}

bool SessionCallbacks::setAttributeString(const char* channel, int32_t id, const char* value,
                                          vuStatus* status) const {
    return through(entry(kAttributes), &LockstepAttributeControllerFunctions::setAttributeString,
                   line("setAttributeString", id), [&](auto function, void* context) {
                       function(context, channel, id, value, status);
                   });
}

bool SessionCallbacks::initiate(vuStatus* status) const {
    return through(entry(kController), &LockstepControllerFunctions::initiate, line("initiate"),
                   [&](auto function, void* context) { function(context, status); });
}

bool SessionCallbacks::commit(vuStatus* status) const {
    return through(entry(kController), &LockstepControllerFunctions::commit, line("commit"),
                   [&](auto function, void* context) { function(context, status); });
}

bool SessionCallbacks::isDone(bool* done, vuStatus* status, bool logged) const {
    const CallbackEntry& controller = entry(kController);
    // Shared by the logged and the unlogged path. The session's answer goes to done, while the
    // method's own result says whether it was asked at all.
    const auto call = [&](auto function, void* context) {
        const bool result = function(context, status);
        if (done != nullptr) *done = result;
    };
    if (logged)
        return through(controller, &LockstepControllerFunctions::isDone, line("isDone"), call);
    // An unlogged poll skips the common helper, and with it both the log line and the test pause,
    // so the presence check has to be repeated here.
    if (!has(controller, &LockstepControllerFunctions::isDone)) return false;
    call(tableOf<LockstepControllerFunctions>(controller)->isDone, controller.context);
    return true;
}

bool SessionCallbacks::startTdcMeasurement(vuStatus* status) const {
    return through(entry(kDriver), &LockstepDriverClientFunctions::startTdcMeasurement,
                   line("startTdcMeasurement"),
                   [&](auto function, void* context) { function(context, 0, status); });
}

bool SessionCallbacks::sendSyncPulse(vuStatus* status) const {
    return through(entry(kDriver), &LockstepDriverClientFunctions::sendSyncPulse,
                   line("sendSyncPulse"),
                   [&](auto function, void* context) { function(context, 0, status); });
}

bool SessionCallbacks::readTdcMeasurement(double* seconds, vuStatus* status) const {
    return through(entry(kDriver), &LockstepDriverClientFunctions::readTdcMeasurement,
                   line("readTdcMeasurement"), [&](auto function, void* context) {
                       // The three zeros are fixed and do not appear in the log line. The reading
                       // is stored whatever status says.
                       const double result = function(context, 0, 0, 0, status);
                       if (seconds != nullptr) *seconds = result;
                   });
}

bool SessionCallbacks::disableTdc(vuStatus* status) const {
    return through(entry(kDriver), &LockstepDriverClientFunctions::disableTdc, line("disableTdc"),
                   [&](auto function, void* context) { function(context, 0, status); });
}

bool SessionCallbacks::adjustLockstepCoarse(int32_t amount, vuStatus* status) const {
    return through(entry(kAdjustment), &LockstepAdjustmentFunctions::adjustLockstepCoarse,
                   line("adjustLockstepCoarse", amount),
                   [&](auto function, void* context) { function(context, 0, amount, status); });
}

bool SessionCallbacks::adjustSampleClockTimebase(double seconds, vuStatus* status) const {
    return through(entry(kAdjustment), &LockstepAdjustmentFunctions::adjustSampleClockTimebase,
                   line("adjustSampleClockTimebase", seconds),
                   [&](auto function, void* context) { function(context, seconds, 0.0, status); });
}

bool SessionCallbacks::adjustSampleClockTimebaseCoarse(double value, vuStatus* status) const {
    return through(entry(kAdjustment),
                   &LockstepAdjustmentFunctions::adjustSampleClockTimebaseCoarse,
                   line("adjustSampleClockTimebaseCoarse", value),
                   [&](auto function, void* context) { function(context, value, status); });
}

bool SessionCallbacks::getTimestampAdjustment(uint32_t record, uint64_t* numerator,
                                              uint64_t* denominator, bool* available,
                                              vuStatus* status) const {
    // The entry comes from the extra table, so a session registered without one answers false
    // here.
    return through(entry(&LockstepSessionExtraFunctions::timestampAdjuster),
                   &LockstepTimestampAdjusterFunctions::getTimestampAdjustment,
                   line("getTimestampAdjustment", record), [&](auto function, void* context) {
                       // Unlike available, numerator and denominator go straight to the callback
                       // without a null check, so what they hold afterwards is up to the callee.
                       const bool result =
                           function(context, record, numerator, denominator, status);
                       if (available != nullptr) *available = result;
                   });
}

}  // namespace vuquorin_standin
