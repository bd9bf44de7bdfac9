// Test helper: a session as the synchronisation library sees it, made of the
// five callback tables and the client-lock pair over scripted answers, for
// driving the library stand-in without a device. Each callback behaves like
// the session's own entries: it does nothing with a null or failed status.
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "quorinch/LockstepFunctionTables.h"
#include "vu3710api/quorinch/QuorinStandIn.h"

namespace quorin_test {

// The function tables are static and shared by all instances, so a callback finds its session
// through the context alone: a pointer to the object for five of the entries, the key for the lock
// pair. Every callback asks enter() first, then answers from the scripted fields or records what
// it was given. Live sessions need distinct keys, because the map behind the lock pair holds one
// session per key.
class FakeLockstepSession {
  public:
    explicit FakeLockstepSession(uint32_t key) : key_(key) {
        sessions()[key] = this;
        functions.attributeController = {&attributeTable(), this};
        functions.controller = {&controllerTable(), this};
        functions.driverClient = {&driverTable(), this};
        // The lock context is the key itself, widened to pointer size, and not an address: key 5
        // travels as the pointer value 5. The lock callbacks turn it back into a key and look it
        // up in sessions().
        functions.clientLock = {&lockPair(), reinterpret_cast<void*>(uintptr_t{key})};
        functions.adjustment = {&adjustmentTable(), this};
        extra.timestampAdjuster = {&timestampTable(), this};
    }
    ~FakeLockstepSession() { sessions().erase(key_); }
    // The tables' contexts and the map hold this object's address, so a copy would carry entries
    // that still lead to the original.
    FakeLockstepSession(const FakeLockstepSession&) = delete;
    FakeLockstepSession& operator=(const FakeLockstepSession&) = delete;

    uint32_t key() const { return key_; }

    // Registers the records under the session's key.
    void registerWith(const QuorinStandIn& standIn) {
        vuStatus status{};
        standIn.registerSession(key_, 0x1000000, 0x1000000, &functions, &extra, 0, &status);
    }

    // Scripted answers.
    double rate = 250e6;                     // 4932, the sample clock timebase rate
    // Must hold at least one value, because the index that repeats the last one is size() - 1.
    std::vector<double> tdc{0.0};            // readTdcMeasurement, in turn; the last repeats
    int pollsUntilDone = 1;                  // isDone says true from this poll on; 0: never
    std::map<std::string, int32_t> failing;  // a callback by name reports this code
    bool timestampAvailable = false;
    uint64_t timestampNumerator = 0;
    uint64_t timestampDenominator = 1;

    // What the session saw.
    int lockDepth = 0;
    std::vector<int32_t> coarseSteps;
    std::vector<double> timebaseSeconds;
    std::string triggerSource = "PFI0";

    quorinch::LockstepSessionFunctions functions{};
    quorinch::LockstepSessionExtraFunctions extra{};

  private:
    // A function-local static, so the header needs no separate definition and the map exists
    // before the first constructor uses it.
    static std::map<uint32_t, FakeLockstepSession*>& sessions() {
        static std::map<uint32_t, FakeLockstepSession*> all;
        return all;
    }
    // Valid only for entries whose context is the object's address. The lock pair's context is a
    // number and must go through sessions().
    static FakeLockstepSession& of(void* context) {
        return *static_cast<FakeLockstepSession*>(context);
    }
    // Whether the callback named name goes ahead: not with a null or failed
    // status, nor when it is scripted to fail (it then reports its code).
    bool enter(const char* name, vuStatus* status) const {
        // An earlier error stays as it is, so a scripted failure never replaces it. Codes above
        // zero do not stop the callback.
        if (status == nullptr || status->code < 0) return false;
        const auto found = failing.find(name);
        if (found == failing.end()) return true;
        status->code = found->second;
        return false;
    }

    // Lambdas without captures convert to plain function pointers, which is what the tables hold.
    // That is also why each one takes its session from the context.
    static const quorinch::LockstepAttributeControllerFunctions& attributeTable() {
        static const quorinch::LockstepAttributeControllerFunctions table = [] {
            // Starts with all entries null and fills them by name, so an entry not set here stays
            // null.
            quorinch::LockstepAttributeControllerFunctions t{};
            t.getAttributeString = [](void* c, const char*, int32_t, void* user,
                                      quorinch::TextCallback callback, vuStatus* s) {
                // The callback runs even when the read is refused, then with an empty text and the
                // failed status. The length leaves out the terminating zero.
                const char* text = of(c).enter("getAttributeString", s) ? "OnboardClock" : "";
                callback(user, text, std::strlen(text), s);
            };
            t.getAttributeDouble = [](void* c, const char*, int32_t, vuStatus* s) {
                return of(c).enter("getAttributeDouble", s) ? of(c).rate : 0.0;
            };
            t.getAttributeInt32 = [](void* c, const char*, int32_t, vuStatus* s) {
                // Channel and attribute are ignored: any integer attribute reads 4, just as any
                // double attribute reads rate.
                return of(c).enter("getAttributeInt32", s) ? 4 : 0;
            };
            t.setAttributeString = [](void* c, const char*, int32_t, const char* value,
                                      vuStatus* s) {
                // Any string attribute that is written lands here, whichever one was named.
                if (of(c).enter("setAttributeString", s)) of(c).triggerSource = value;
            };
            return t;
        }();
        return table;
    }
    static const quorinch::LockstepControllerFunctions& controllerTable() {
        // Filled by position, so the order initiate, commit, isDone has to match the members of
        // the record.
        static const quorinch::LockstepControllerFunctions table = {
            [](void* c, vuStatus* s) { of(c).enter("initiate", s); },
            [](void* c, vuStatus* s) { of(c).enter("commit", s); },
            [](void* c, vuStatus* s) {
                FakeLockstepSession& f = of(c);
                if (!f.enter("isDone", s)) return false;
                // Counts only polls that go ahead. With pollsUntilDone = 3 the answers are false,
                // false, true, and they stay true because the count is never reset.
                ++f.polls_;
                return f.pollsUntilDone > 0 && f.polls_ >= f.pollsUntilDone;
            }};
        return table;
    }
    static const quorinch::LockstepDriverClientFunctions& driverTable() {
        // Also filled by position: the null entry keeps readTdcMeasurement in the slot after it.
        static const quorinch::LockstepDriverClientFunctions table = {
            [](void* c, uint32_t, vuStatus* s) { of(c).enter("startTdcMeasurement", s); },
            [](void* c, uint32_t, vuStatus* s) { of(c).enter("disableTdc", s); },
            [](void* c, uint32_t, vuStatus* s) { of(c).enter("sendSyncPulse", s); }, nullptr,
            [](void* c, uint64_t, uint64_t, uint64_t, vuStatus* s) {
                FakeLockstepSession& f = of(c);
                if (!f.enter("readTdcMeasurement", s)) return 0.0;
                // With tdc = {1.5, 2.5} the reads give 1.5, 2.5, 2.5 and so on. A refused read
                // returns 0.0 and uses up no value.
                const size_t i = f.reads_ < f.tdc.size() ? f.reads_ : f.tdc.size() - 1;
                ++f.reads_;
                return f.tdc[i];
            }};
        return table;
    }
    static const quorinch::LockstepAdjustmentFunctions& adjustmentTable() {
        static const quorinch::LockstepAdjustmentFunctions table = {
            [](void* c, uint32_t, int32_t amount, vuStatus* s) {
                // Steps are recorded and have no effect on later measurements, which follow the
                // script in tdc whatever was adjusted.
                if (of(c).enter("adjustLockstepCoarse", s)) of(c).coarseSteps.push_back(amount);
            },
            nullptr,
            [](void* c, double value, double, vuStatus* s) {
                if (of(c).enter("adjustSampleClockTimebase", s))
                    of(c).timebaseSeconds.push_back(value);
            },
            nullptr};
        return table;
    }
    static const quorinch::LockstepTimestampAdjusterFunctions& timestampTable() {
        static const quorinch::LockstepTimestampAdjusterFunctions table = {
            [](void* c, uint32_t, uint64_t* numerator, uint64_t* denominator, vuStatus* s) {
                FakeLockstepSession& f = of(c);
                // Returns true without writing the outputs, so a caller has to look at the status
                // before it uses them.
                if (!f.enter("getTimestampAdjustment", s)) return true;  // as the session's own
                // Not available is no error: the status stays as it was and the outputs are not
                // written.
                if (!f.timestampAvailable) return false;
                *numerator = f.timestampNumerator;
                *denominator = f.timestampDenominator;
                return true;
            }};
        return table;
    }
    // As the session's lock wrappers: nothing with a failed status.
    static const quorinch::ClientLockPair& lockPair() {
        static const quorinch::ClientLockPair table = {
            [](uintptr_t session, bool* handled, vuStatus* s) {
                *handled = true;
                // Undoes the widening done in the constructor. at() throws for a key without a
                // live session, so the object must outlive any use of its lock entry.
                FakeLockstepSession& f = *sessions().at(static_cast<uint32_t>(session));
                // handled is already true at this point, so a lock that fails still counts as
                // handled, with the depth unchanged.
                if (f.enter("lock", s)) ++f.lockDepth;
            },
            [](uintptr_t session, vuStatus* s) {
                FakeLockstepSession& f = *sessions().at(static_cast<uint32_t>(session));
                // Skipped with a failed status, so an unlock made with the failed status of the
                // work before it leaves lockDepth at 1 and not 0.
                if (f.enter("unlock", s)) --f.lockDepth;
            }};
        return table;
    }

    uint32_t key_;
    // This count and the next run for the life of the object. A test that needs the script from
    // its start needs a new session.
    int polls_ = 0;
    size_t reads_ = 0;
};

}  // namespace quorin_test
