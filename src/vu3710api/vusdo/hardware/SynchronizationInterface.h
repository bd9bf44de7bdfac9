// The synchronisation side of the abstract device: what Lockstep alignment
// asks of the hardware. Every operation reports a failure by throwing
// vuerr::Exception.
#pragma once

namespace vusdo {

class SynchronizationInterface {
  public:
    virtual ~SynchronizationInterface() = default;
    // True when the clocks or the trigger-clock generator changed since the
    // last alignment.
    virtual bool hasPendingChanges() = 0;
};

}  // namespace vusdo
