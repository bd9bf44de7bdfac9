/*
 * Aligns slave sessions to a master session, reaching each one through its SessionCallbacks
 * object. The constructor checks the keys and binds the sessions; if that fails it leaves
 * sessions_ empty, and run() then does nothing. run() works through a fixed list of steps and
 * stops at the first that leaves an error in status_, which the steps share as their outcome.
 * Vectors indexed by session, the master at 0, carry lock results, step sizes and measurements
 * from earlier steps to later ones. unlockAll closes the run whether or not a step failed.
 */
#include "SynchronizeRun.h"

#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <set>
#include <string>
#include <thread>

#include "vuquorin_standin.h"

namespace vuquorin_standin {

namespace {

constexpr int32_t kTimebaseSource = 4872;
constexpr int32_t kTimebaseRate = 4932;
constexpr int32_t kTriggerType = 5145;
constexpr int32_t kTriggerSource = 5172;

// Receiver for a string attribute that is read for the sake of the call; the delivered text is
// dropped.
void ignoreText(void*, const char*, size_t, vuStatus*) {}

std::string sessionText(uint32_t key) {
    return "session " + std::to_string(key);
}

}  // namespace

SynchronizeRun::SynchronizeRun(uint32_t masterKey, const uint32_t* slaveKeys, size_t count,
                               vuStatus* status)
    : status_(status) {
    if (!prepare(masterKey, slaveKeys, count)) sessions_.clear();
}

bool SynchronizeRun::prepare(uint32_t masterKey, const uint32_t* slaveKeys, size_t count) {
    if (count > 0 && slaveKeys == nullptr) {
        report(status_, VUQUORIN_STANDIN_INVALID_ARGUMENT, "null slave keys");
        return false;
    }
    // Seeding the set with the master lets one insert test catch both kinds of repeat: master 3
    // with slaves 5 and 3 fails at the second slave, before any session is bound.
    std::set<uint32_t> seen{masterKey};
    for (size_t i = 0; i < count; ++i) {
        if (!seen.insert(slaveKeys[i]).second) {
            report(status_, VUQUORIN_STANDIN_INVALID_ARGUMENT,
                   sessionText(slaveKeys[i]) + " is named twice (master or slave)");
            return false;
        }
    }
    sessions_.resize(count + 1);
    for (size_t i = 0; i <= count; ++i) {
        const uint32_t key = i == 0 ? masterKey : slaveKeys[i - 1];
        std::string missing;
        if (!sessions_[i].bindForSynchronization(key, i > 0, missing)) {
            report(status_, VUQUORIN_STANDIN_NOT_REGISTERED,
                   sessionText(key) + " is not registered");
            return false;
        }
        if (!missing.empty()) {
            report(status_, VUQUORIN_STANDIN_MISSING_CALLBACK,
                   sessionText(key) + " registered no usable " + missing);
            return false;
        }
    }
    stepSeconds_.assign(sessions_.size(), 0.0);
    measured_.assign(sessions_.size(), 0.0);
    lockHandled_.assign(sessions_.size(), false);
    return true;
}

void SynchronizeRun::run() {
    if (sessions_.empty()) return;
    {
        // Results of an earlier run are cleared first, so that they cannot pass for those of a run
        // that stops before measuring.
        std::lock_guard<std::mutex> lock(state().mutex);
        state().measurements.clear();
    }
    const std::function<void()> steps[] = {[this] { lockAll(); },
                                           [this] { confirmRegistered(); },
                                           [this] { readClockSettings(); },
                                           [this] { clearSlaveTriggers(); },
                                           [this] { commitAll(); },
                                           [this] { measure(0); },
                                           [this] { adjustSlaves(); },
                                           [this] { measure(1); },
                                           [this] { disableAll(); },
                                           [this] { initiateAll(); },
                                           [this] { waitUntilDone(); }};
    // The status is asked before each step, so an error skips all that remain, yet unlockAll below
    // still runs.
    for (const auto& step : steps) {
        if (failed()) break;
        step();
    }
    unlockAll();
}

void SynchronizeRun::lockAll() {
    for (size_t i = 0; i < sessions_.size(); ++i) {
        bool handled = false;
        sessions_[i].lock(&handled, status_);
        if (failed()) return;
        // Reached on success only: a session whose lock call reported an error stays outside [0,
        // locked_) and is not unlocked later.
        lockHandled_[i] = handled;
        locked_ = i + 1;
    }
}

// Once locked, each session is held against its unregistering until the run
// has ended, whatever the session's lock excludes: a close waits for the run.
// One that was closed after the run looked it up and before the run locked it
// fails the run, which calls nothing more of it than the unlock through the
// copied pair.
void SynchronizeRun::confirmRegistered() {
    for (SessionCallbacks& session : sessions_) {
        if (session.hold()) continue;
        report(status_, VUQUORIN_STANDIN_NOT_REGISTERED,
               sessionText(session.key()) + " was unregistered before the run locked it");
        return;
    }
}

void SynchronizeRun::readClockSettings() {
    for (size_t i = 0; i < sessions_.size(); ++i) {
        const SessionCallbacks& session = sessions_[i];
        session.getAttributeString("", kTimebaseSource, nullptr, &ignoreText, status_);
        if (failed()) return;
        double rate = 0.0;
        session.getAttributeDouble("", kTimebaseRate, &rate, status_);
        if (failed()) return;
        int32_t triggerType = 0;
        session.getAttributeInt32("", kTriggerType, &triggerType, status_);
        if (failed()) return;
        // Only a slave is adjusted by steps of its own timebase.
        if (i > 0 && !(std::isfinite(rate) && rate > 0.0)) {
            report(status_, VUQUORIN_STANDIN_INVALID_TIMEBASE_RATE,
                   sessionText(session.key()) + " has no usable sample clock timebase rate");
            return;
        }
        // A master rate of zero, below zero or NaN gives a step of 0.0, which adjustSlaves does
        // not divide by because it starts at index 1. A rate of 1e9 gives a step of 1 ns.
        stepSeconds_[i] = rate > 0.0 ? 1.0 / rate : 0.0;
    }
}

void SynchronizeRun::clearSlaveTriggers() {
    for (size_t i = 1; i < sessions_.size(); ++i) {
        sessions_[i].setAttributeString("", kTriggerSource, "", status_);
        if (failed()) return;
    }
}

void SynchronizeRun::commitAll() {
    for (const SessionCallbacks& session : sessions_) {
        session.commit(status_);
        if (failed()) return;
    }
}

// Every session's measurement is started before the master sends the pulse, and read after it, so
// the two loops cannot be merged. pass is the index 0 or 1, which callers of
// vuquorin_standin_lastMeasurement know as 1 and 2.
void SynchronizeRun::measure(int pass) {
    for (const SessionCallbacks& session : sessions_) {
        session.startTdcMeasurement(status_);
        if (failed()) return;
    }
    sessions_[0].sendSyncPulse(status_);
    if (failed()) return;
    for (size_t i = 0; i < sessions_.size(); ++i) {
        sessions_[i].readTdcMeasurement(&measured_[i], status_);
        if (failed()) return;
        // Taken after the read has returned, so the state mutex is not held here while the
        // session's callback runs.
        std::lock_guard<std::mutex> lock(state().mutex);
        Measurements& kept = state().measurements[sessions_[i].key()];
        kept.taken[pass] = true;
        kept.seconds[pass] = measured_[i];
    }
}

void SynchronizeRun::adjustSlaves() {
    for (size_t i = 1; i < sessions_.size(); ++i) {
        const double delta = measured_[0] - measured_[i];
        const double steps = std::round(delta / stepSeconds_[i]);
        // Checked before the cast below, as converting a double outside the range of int32_t is
        // undefined. The finite test also catches NaN, which both comparisons would let through.
        if (!std::isfinite(steps) || steps < std::numeric_limits<int32_t>::min() ||
            steps > std::numeric_limits<int32_t>::max()) {
            report(status_, VUQUORIN_STANDIN_ADJUSTMENT_OUT_OF_RANGE,
                   sessionText(sessions_[i].key()) + " is too far from the master to adjust");
            return;
        }
        const double residual = delta - steps * stepSeconds_[i];
        sessions_[i].adjustLockstepCoarse(static_cast<int32_t>(steps), status_);
        if (failed()) return;
        sessions_[i].adjustSampleClockTimebase(residual, status_);
        if (failed()) return;
    }
}

void SynchronizeRun::disableAll() {
    for (const SessionCallbacks& session : sessions_) {
        session.disableTdc(status_);
        if (failed()) return;
    }
}

void SynchronizeRun::initiateAll() {
    // With three sessions the index runs 1, 2, 0; with the master alone, 1 % 1 gives 0.
    for (size_t i = 1; i <= sessions_.size(); ++i) {
        sessions_[i % sessions_.size()].initiate(status_);  // the slaves, then the master
        if (failed()) return;
    }
}

void SynchronizeRun::waitUntilDone() {
    int32_t timeoutMs;
    {
        // The limit is copied under the lock so that the polling runs without it; a limit changed
        // during the wait does not affect this run.
        std::lock_guard<std::mutex> lock(state().mutex);
        timeoutMs = state().doneTimeoutMs;
    }
    using Clock = std::chrono::steady_clock;
    // One start serves all sessions: time spent on the first shortens what the others have left.
    // Even with a limit of 0, a session that is reached gets one poll.
    const Clock::time_point start = Clock::now();
    for (const SessionCallbacks& session : sessions_) {
        for (bool first = true;; first = false) {
            // The time is noted before the poll, so one poll always follows the limit.
            const bool late = Clock::now() - start >= std::chrono::milliseconds(timeoutMs);
            bool done = false;
            session.isDone(&done, status_, first);
            if (failed() || done) break;
            if (late) {
                report(status_, VUQUORIN_STANDIN_DONE_TIMEOUT,
                       sessionText(session.key()) + " did not finish in time");
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        if (failed()) return;
    }
}

void SynchronizeRun::unlockAll() {
    // A fresh status per unlock: the session's unlock does nothing while its
    // status holds an error, which would leave the session locked after a
    // failed run. The outcome is merged into the caller's status.
    for (size_t i = locked_; i-- > 0;) {
        // A lock that the session did not report as handled is left alone. With three sessions
        // locked, the indexes run 2, 1, 0.
        if (!lockHandled_[i]) continue;
        LocalStatus unlockStatus;
        sessions_[i].unlock(&unlockStatus);
        merge(status_, unlockStatus);
    }
}

}  // namespace vuquorin_standin
