// The session's clock adjustment for the synchronisation library: coarse
// trigger-clock steps, and fine or coarse sample-clock timebase shifts through
// the hardware interface, guided by the session's attributes. Failures go
// into the caller's status.
#pragma once

#include "atat/attributes/AttributeRegistry.h"
#include "quorinch/LockstepAdjustment.h"
#include "vusdo/hardware/HardwareInterface.h"

class LockstepAdjustmentImpl : public quorinch::LockstepAdjustment {
  public:
    // Neither object is owned; both belong to the session.
    LockstepAdjustmentImpl(vusdo::HardwareInterface* hardware,
                           atat::AttributeRegistry* registry) noexcept
        : hardware_(hardware), registry_(registry) {}
    ~LockstepAdjustmentImpl() override = default;

    // Steps the trigger-clock generator by amount within 1000 ms.
    void adjustLockstepCoarse(uint32_t unused, int32_t amount, vuerr::Status* status) override;
    void reservedAdjustment(vuerr::Status* status, double unusedA, double unusedB) override;
    // A relative fine adjustment, unless the user set the absolute sample
    // clock offset. The whole periods by which the applied change differs
    // from value (the phase wraps within one period) are made up by as many
    // trigger-clock steps, as adjustLockstepCoarse makes them.
    void adjustSampleClockTimebase(vuerr::Status* status, double value, double unused) override;
    // value divided by the coarse step (attribute 12380), rounded half away
    // from zero, is applied when it is neither 0 nor the current count
    // (attribute 10706). A quotient that is not finite makes no adjustment; a
    // count outside int32 is refused with -52005.
    void adjustSampleClockTimebaseCoarse(vuerr::Status* status, double value) override;

  private:
    vusdo::HardwareInterface* hardware_;
    atat::AttributeRegistry* registry_;
};
