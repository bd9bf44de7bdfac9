// The settings of one input channel as the configuration code computes them
// and the channel configuration writes them to the front end.
#pragma once

#include <cstdint>
#include <vector>

#include "hsaiKestrel/AdcCoreOffsets.h"
#include "hsaiKestrel/EqualizationFilter.h"
#include "hsaiKestrel/InterleavingOffsetCorrectionConfiguration.h"

namespace hsaiKestrel {

class ChannelConfiguration {
  public:
    ChannelConfiguration() = default;
    virtual ~ChannelConfiguration() = default;
    ChannelConfiguration(const ChannelConfiguration&) = default;
    ChannelConfiguration& operator=(const ChannelConfiguration&) = default;
};

class ChannelSettings : public ChannelConfiguration {
  public:
    ChannelSettings() { equalizationFilter.coefficients.assign(16, 0.0); }

    uint32_t channel = 0;
    uint32_t coupling = 0;             // 1 DC, 2 AC
    uint32_t impedance = 0;            // 1 50 Ohm, 2 1 MOhm
    uint32_t bandwidthSetting = 1;     // 0 150 MHz limit, 1 full bandwidth
    int32_t verticalRangeSetting = 0;  // 1..9
    uint32_t offsetBeyondRange = 0;
    uint8_t varnControlSetting = 0;
    uint16_t varnAcDacCode = 0;
    uint8_t varnBandwidthCode = 0;
    uint16_t offsetDacCode = 0x8000;
    AdcCoreOffsets adcCoreOffsets;
    EqualizationFilter equalizationFilter;
    InterleavingOffsetCorrectionConfiguration interleavingOffsetCorrection;
    bool reservedFlag = true;
    bool shortOffsetDacSettling = false;
};

}  // namespace hsaiKestrel
