// What the synchronisation library asks of a session's time-to-digital
// converter and sync-pulse generator. The word arguments are the library's
// own; the session does not use them.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace quorinch {

class LockstepDriverClient {
  public:
    virtual ~LockstepDriverClient() = default;

    virtual void startTdcMeasurement(uint32_t unused, vuerr::Status* status) = 0;
    virtual void disableTdc(uint32_t unused, vuerr::Status* status) = 0;
    virtual void sendSyncPulse(uint32_t unused, vuerr::Status* status) = 0;
    virtual void reservedRequest(uint32_t unused, vuerr::Status* status) = 0;
    // The measurement in seconds; 0.0 when nothing was measured.
    virtual double readTdcMeasurement(uint64_t unusedA, uint64_t unusedB, uint64_t unusedC,
                                      vuerr::Status* status, uint64_t unusedD) = 0;
};

}  // namespace quorinch
