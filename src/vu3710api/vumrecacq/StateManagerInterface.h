// The acquisition state check the engine core asks of the state manager, and
// the hand-out of hardware traits to the parts that keep a copy.
#pragma once

#include <cstdint>

#include "vumrecacq/HWTraits.h"

namespace vumrecacq {

// Acquisition states.
enum AcquisitionState : int32_t {
    kUnconfigured = 0,
    kConfigured = 1,
    kPrepared = 2,
    kInitiated = 3,
};

class StateManagerInterface {
  public:
    // Throws unless the current state satisfies the required one.
    virtual void checkAcquisitionState(int32_t required) = 0;
    virtual ~StateManagerInterface() = default;
    virtual void distributeHardwareTraits(const HWTraits& traits) = 0;
};

}  // namespace vumrecacq
