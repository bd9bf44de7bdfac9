// What the synchronisation library asks of a session's clocks: coarse
// trigger-clock steps and fine or coarse sample-clock timebase shifts.
#pragma once

#include <cstdint>

#include "support/status/Status.h"

namespace quorinch {

class LockstepAdjustment {
  public:
    virtual ~LockstepAdjustment() = default;

    virtual void adjustLockstepCoarse(uint32_t unused, int32_t amount, vuerr::Status* status) = 0;
    virtual void reservedAdjustment(vuerr::Status* status, double unusedA, double unusedB) = 0;
    virtual void adjustSampleClockTimebase(vuerr::Status* status, double value, double unused) = 0;
    virtual void adjustSampleClockTimebaseCoarse(vuerr::Status* status, double value) = 0;
};

}  // namespace quorinch
