// What the hardware object asks of the synchronisation resources: the
// time-to-digital converter, the sync-pulse and trigger-clock (Lockstep)
// generators, the two trigger-sync blocks and the timebase adjustment.
#pragma once

#include <cstdint>

namespace vu3710API {

class SynchronizationBlocks {
  public:
    virtual ~SynchronizationBlocks() = default;

    // Time-to-digital converter.
    virtual double tdcFetchMeasurement(uint32_t timeout) = 0;
    virtual void tdcSetMeasurementFlag() = 0;
    virtual void tdcClearMeasurementFlag() = 0;
    virtual void tdcStartMeasurement() = 0;
    // Lockstep generator.
    virtual void lockstepSetEnabled(bool enabled) = 0;
    virtual void lockstepStrobeControl() = 0;
    virtual void lockstepSetDutyCycles(uint32_t positive, uint32_t negative) = 0;
    virtual void lockstepGeneratePulses(uint32_t value, int32_t timeoutMs) = 0;
    // Sync-pulse generator.
    virtual void emitSyncPulse() = 0;
    // Trigger-sync block 0 or 1.
    virtual void triggerSyncSetLockstepped(int block, bool lockstepped) = 0;
    virtual void triggerSyncConfigure(int block, uint32_t a, uint32_t b) = 0;
    // Timebase adjustment primitive.
    virtual double adjustFine(bool flag, double seconds) = 0;
    virtual void adjustCoarse(uint32_t steps, uint32_t value) = 0;
};

}  // namespace vu3710API
