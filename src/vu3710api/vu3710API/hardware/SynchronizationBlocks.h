// What the hardware object asks of the synchronisation resources: the
// time-to-digital converter, the sync-pulse and trigger-clock (Lockstep)
// generators, the two trigger-sync blocks and the timebase adjustment.
// Each operation reaches its block on every call; a block the FPGA does not
// offer fails with -52006.
#pragma once

#include <cstdint>

namespace vu3710API {

class SynchronizationBlocks {
  public:
    virtual ~SynchronizationBlocks() = default;

    // Time-to-digital converter: the armed measurement in seconds (timeoutMs
    // -1 waits without limit), arming (written on every call), reset and
    // disable.
    virtual double tdcFetchSeconds(int32_t timeoutMs) = 0;
    virtual void tdcStart() = 0;
    virtual void tdcReset() = 0;
    virtual void tdcDisable() = 0;
    // Lockstep generator.
    virtual void lockstepSetEnabled(bool enabled) = 0;
    virtual void lockstepReset() = 0;
    virtual void lockstepConfigure(uint32_t positive, uint32_t negative) = 0;
    virtual void lockstepAdjustCoarse(int32_t amount, int32_t timeoutMs) = 0;
    // Sync-pulse generator: one pulse per call.
    virtual void sendSyncPulse() = 0;
    // Trigger-sync block 0 or 1.
    virtual void triggerSyncSetEnabled(int block, bool enabled) = 0;
    virtual void triggerSyncSetPolarities(int block, int32_t polarityA, int32_t polarityB) = 0;
    // Timebase adjustment: the fine one sets (absolute) or moves the phase by
    // value seconds and returns the change applied; the coarse one moves the
    // sample clock by whole steps.
    virtual double applyFineAdjustment(bool absolute, double value) = 0;
    virtual void applyCoarseAdjustment(int32_t steps) = 0;
};

}  // namespace vu3710API
