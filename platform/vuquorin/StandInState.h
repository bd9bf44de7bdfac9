// The stand-in's process-wide state (registrations, knobs, timestamps, the
// callback log, the measurements of the last synchronisation) and the status
// helpers every part of it shares.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quorinch/LockstepFunctionTables.h"
#include "vuStatus.h"

namespace vuquorin_standin {

struct Registration {
    uint32_t versionA = 0;
    uint32_t versionB = 0;
    quorinch::LockstepSessionFunctions* functions = nullptr;
    quorinch::LockstepSessionExtraFunctions* extraFunctions = nullptr;
    uint64_t word = 0;
    // The client-lock pair and its context, copied out at lookup: a run
    // locks and unlocks a session through these copies, so that the lock
    // reads nothing of records that a close may free before it holds it.
    quorinch::ClientLockPair lockPair{nullptr, nullptr};
    uintptr_t lockContext = 0;
    // Tells this registration from a later one under the same key.
    uint64_t serial = 0;
};

// The two measurements of one session in the last synchronisation run.
struct Measurements {
    bool taken[2] = {false, false};
    double seconds[2] = {0.0, 0.0};
};

inline constexpr int32_t kDefaultDoneTimeoutMs = 5000;

struct State {
    std::mutex mutex;
    std::map<uint32_t, Registration> registrations;
    std::map<std::pair<uint32_t, uint32_t>, std::pair<uint64_t, uint64_t>> timestamps;
    std::map<std::string, size_t> calls;
    std::vector<uint32_t> unregistered;
    std::vector<std::string> callbackLog;
    std::map<uint32_t, Measurements> measurements;
    int32_t refuseRegistration = 0;
    int32_t failUnregistration = 0;
    int32_t doneTimeoutMs = kDefaultDoneTimeoutMs;
    int32_t callbackDelayUs = 0;
    uint32_t nextKey = 0x10000;
    uint64_t nextSerial = 1;
    // Calls the library is making into each registration (by serial): its
    // unregistering waits until they have ended (callEnded).
    std::map<uint64_t, size_t> callsInSession;
    std::condition_variable callEnded;
};

// The one state of the process; never freed, so it outlives every caller.
State& state();

// Writes code and a one-member JSON text into status, by the status rule: an
// error never replaces another, a warning only a clean status.
void report(vuStatus* status, int32_t code, const std::string& text);

// Merges another status (code and JSON text) into status by the same rule.
void merge(vuStatus* status, const vuStatus& other);

// The registration under key, copied out under the lock: callbacks are made
// without it, as they may call back into the library.
bool find(uint32_t key, Registration& out);
// As find, with inspect(out) run under the lock too: what it reads of the
// records cannot be freed by an unregistration meanwhile.
bool find(uint32_t key, Registration& out, const std::function<void(const Registration&)>& inspect);
// Holds registration against its unregistering while the library calls into
// its session: null when key no longer holds it, else a token whose release
// (the last copy's) lets a waiting unregistration go on. Never released while
// the state's mutex is held.
std::shared_ptr<void> hold(uint32_t key, const Registration& registration);
// Removes the registration under key and waits, without the state's mutex,
// until every call the library is making into it has ended.
void unregisterAndWait(uint32_t key, vuStatus* status);
// Makes hook (null: none) run inside every unregistration, with the state's
// mutex held (vuquorin_standin_setUnregisterHook).
void setUnregisterHook(void (*hook)());

// Appends one line to the callback log.
void appendLog(std::string line);

// A status of the stand-in's own, with a JSON buffer it frees at the end.
class LocalStatus : public vuStatus {
  public:
    LocalStatus();
    ~LocalStatus();
    LocalStatus(const LocalStatus&) = delete;
    LocalStatus& operator=(const LocalStatus&) = delete;
};

}  // namespace vuquorin_standin
