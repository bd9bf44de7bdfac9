// The synchronisation side of the abstract device: what trigger-clock
// (Lockstep) alignment and the timing of synchronised records ask of the
// hardware. The base of HardwareInterface; its operations come first in the
// device's operation table. Every operation reports a failure by throwing
// vuerr::Exception.
#pragma once

#include <cstdint>
#include <vector>

namespace vusdo {

class SynchronizationInterface {
  public:
    virtual ~SynchronizationInterface() = default;

    // Fetches the time-to-digital converter's measurement (timeout is the
    // fetch time-out) and re-arms the converter; the time in seconds.
    virtual double readTdcMeasurement(uint32_t timeout) = 0;
    // Programs and restarts the trigger-clock generator; marks it changed.
    virtual void configureLockstepGenerator(uint32_t positiveDutyCycle,
                                            uint32_t negativeDutyCycle) = 0;
    // Makes the trigger-clock generator emit its pulses within timeoutMs;
    // clears every pending-change flag.
    virtual void resetLockstepGenerator(uint32_t value, int32_t timeoutMs) = 0;
    // Waits for the analog settling, then starts a converter measurement.
    virtual void measureTdcAfterSettling() = 0;
    // Clears the converter's measurement flag.
    virtual void setTdcParameter() = 0;
    virtual void sendSyncPulse() = 0;
    virtual void configureTriggerSync(bool startTriggerIsLockstepped, bool isStartTriggerMaster,
                                      bool referenceTriggerIsLockstepped,
                                      bool isReferenceTriggerMaster) = 0;
    // A fine timebase adjustment; returns the adjustment applied.
    virtual double adjustTimebase(bool flag, double seconds) = 0;
    virtual void adjustCoarseTimebase(uint32_t steps) = 0;
    // The current timebase (phase) adjustment; 0.0 when none is known.
    virtual double getTimebaseAdjustment() = 0;
    // Hands per-record reference-trigger adjustments (in samples) to the
    // acquisition engine.
    virtual void adjustReferenceTriggers(uint64_t record, const std::vector<int64_t>& adjustments,
                                         int32_t timeoutMs) = 0;
    // The time offset of a record's trigger in seconds; valid tells whether
    // it is known.
    virtual double computeTriggerTimeOffset(uint64_t record, int32_t timeoutMs, bool& valid) = 0;
    // True when the clocks or the trigger-clock generator changed since the
    // last alignment.
    virtual bool hasPendingChanges() = 0;
};

}  // namespace vusdo
