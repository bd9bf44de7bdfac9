// One synchronisation of a master session and its slaves, made as the real
// library makes it, through the sessions' callback records only: lock, read
// the clock settings, clear the slaves' trigger source, commit, measure,
// adjust each slave by the master's measurement, measure again, disable the
// converters, initiate, wait until done, unlock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "SessionCallbacks.h"

namespace vuquorin_standin {

class SynchronizeRun {
  public:
    // The first session is the master. status: the caller's, never null.
    SynchronizeRun(uint32_t masterKey, const uint32_t* slaveKeys, size_t count, vuStatus* status);

    void run();

  private:
    bool prepare(uint32_t masterKey, const uint32_t* slaveKeys, size_t count);
    bool failed() const { return status_->code < 0; }
    void lockAll();
    void confirmRegistered();
    void readClockSettings();
    void clearSlaveTriggers();
    void commitAll();
    void measure(int pass);
    void adjustSlaves();
    void disableAll();
    void initiateAll();
    void waitUntilDone();
    void unlockAll();

    vuStatus* status_;
    std::vector<SessionCallbacks> sessions_;  // master first
    std::vector<double> stepSeconds_;         // one fine step of each session
    std::vector<double> measured_;            // the last measurement of each session
    size_t locked_ = 0;                       // sessions [0, locked_) hold the lock
    std::vector<bool> lockHandled_;
};

}  // namespace vuquorin_standin
