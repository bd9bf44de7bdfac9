// What the device needs of an FPGA Lockstep generator: the source of the
// trigger clock that devices in lockstep align to.
#pragma once

#include <cstdint>

namespace vusyncidl {

class LockstepGeneratorInterface {
  public:
    virtual ~LockstepGeneratorInterface() = default;
    // Sets the two configuration words; writes only what changed.
    virtual void configure(uint32_t high, uint32_t low) = 0;
    virtual void setEnabled(bool enable) = 0;
    // Moves the trigger clock's phase by amount and waits (busy) until the
    // block reports the move done; timeoutMs -1 waits without limit.
    virtual void adjustCoarse(int32_t amount, int32_t timeoutMs) = 0;
    virtual void reset() = 0;
};

}  // namespace vusyncidl
