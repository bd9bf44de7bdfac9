// What the hardware object asks of the high-level verify: the channel, clock
// and settling records computed from the capabilities and the calibration
// data, and the check of the board's device status.
#pragma once

#include <cstdint>

#include "hsaiCommon/DigitalCorrectionSettings.h"
#include "hsaiCommon/ScalingCoefficients.h"
#include "hsaiKestrel/ChannelSettings.h"
#include "hsaiKestrel/ClockSettings.h"
#include "hsaiKestrel/DeviceStatus.h"
#include "vuUmbraHLConfig/SettlingDefaults.h"

namespace vu3710API {

class HighLevelVerify {
  public:
    virtual ~HighLevelVerify() = default;

    // Coupling and impedance are codes (couplingToCode, impedanceToCode).
    virtual hsaiKestrel::ChannelSettings computeChannelSettings(uint32_t channel,
                                                                int32_t coupling,
                                                                int32_t impedance,
                                                                double bandwidth, double range,
                                                                double offset) = 0;
    virtual hsaiCommon::ScalingCoefficients computeScalingCoefficients(
        const hsaiKestrel::ChannelSettings& settings, bool digitalCorrection, double offset,
        double digitalRangeAdjust) = 0;
    virtual hsaiCommon::DigitalCorrectionSettings computeDigitalCorrectionSettings(
        const hsaiKestrel::ChannelSettings& settings, bool enabled, double offset,
        double digitalRangeAdjust) = 0;
    // The clock type is external (1) or onboard (0), the external sample clock
    // source secondFlag (1 PXIe DStar A, 0 CLK IN); referenceCode 0 to 3;
    // rates in Hz.
    virtual hsaiKestrel::ClockSettings computeDefaultClockSettings(bool externalSampleClock,
                                                                   int32_t referenceCode,
                                                                   bool secondFlag,
                                                                   double referenceRate,
                                                                   double sampleRate) = 0;
    virtual vuUmbraHLConfig::SettlingDefaults computeDefaultSettings() = 0;
    // Fails with 0xBFFA830E when warm-up is not done, else 0xBFFA830C on a
    // DC-power fault.
    virtual void checkDeviceStatus(const hsaiKestrel::DeviceStatus& status) = 0;
};

}  // namespace vu3710API
