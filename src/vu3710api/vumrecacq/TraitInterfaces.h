// Who hands out the hardware traits and who keeps a copy of them.
#pragma once

#include "vumrecacq/HWTraits.h"

namespace vumrecacq {

class HWTraitProviderInterface {
  public:
    // With refresh the hardware is read again before the copy is made.
    virtual void getHardwareTraits(HWTraits& out, bool refresh) = 0;
    virtual ~HWTraitProviderInterface() = default;
};

class HWTraitReceiverInterface {
  public:
    virtual void receiveHardwareTraits(const HWTraits& traits) = 0;
    virtual ~HWTraitReceiverInterface() = default;
};

}  // namespace vumrecacq
