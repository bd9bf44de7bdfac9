// The hardware interface of this module: the abstract device plus the four
// channel and converter operations that the device expert's commit builders
// call. The real and the simulated module implement it.
#pragma once

#include <cstdint>

#include "vusdo/hardware/HardwareInterface.h"

namespace vu3710API {

class UmbraHardwareInterface : public virtual vusdo::HardwareInterface {
  public:
    ~UmbraHardwareInterface() override = default;

    virtual void setInterleavingOffsetCorrectionEnabled(uint32_t channel, bool enabled) = 0;
    // Selects a channel's high-pass filter from its frequency.
    virtual void setChannelFilterMode(uint32_t channel, double highPassFrequency) = 0;
    virtual void setAdcInterleavingEngineFrozen(bool frozen) = 0;
    // Commits a channel's bandwidth limit and front-end settings.
    virtual void setBandwidthLimit(uint32_t channel, int32_t coupling, bool digitalCorrection,
                                   bool skipOffsetSettling, double impedance, double range,
                                   double offset, double bandwidth, double digitalRangeAdjust) = 0;
};

}  // namespace vu3710API
