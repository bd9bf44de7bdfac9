// The high-level verify: turns a requested channel, clocking or status into
// the device-level settings records, from the device capabilities and the
// calibration data. It writes nothing to the hardware and keeps no state
// besides its two shared references.
#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <memory>

#include "vu3710API/hardware/HighLevelVerify.h"
#include "vuKestrelDevCaps/KestrelDevCaps.h"
#include "vuUmbraCalData/UmbraCalData.h"

namespace vuUmbraHLConfig {

class UmbraHLVerifyBase : public vu3710API::HighLevelVerify {
  public:
    UmbraHLVerifyBase(boost::shared_ptr<const hsaiKestrel::KestrelDevCaps> capabilities,
                      std::shared_ptr<const vuUmbraCalData::UmbraCalData> calibrationData);
    ~UmbraHLVerifyBase() override;

    // Coupling and impedance 0 take the device defaults (DC, 1 MOhm).
    hsaiKestrel::ChannelSettings computeChannelSettings(uint32_t channel, int32_t coupling,
                                                        int32_t impedance, double bandwidthHz,
                                                        double verticalRangeVolts,
                                                        double verticalOffsetVolts) override;
    hsaiCommon::ScalingCoefficients computeScalingCoefficients(
        const hsaiKestrel::ChannelSettings& settings, bool digitalCorrectionEnabled,
        double verticalOffsetVolts, double rangeAdjust) override;
    hsaiCommon::DigitalCorrectionSettings computeDigitalCorrectionSettings(
        const hsaiKestrel::ChannelSettings& settings, bool enabled, double verticalOffsetVolts,
        double rangeAdjust) override;
    // computeClockSettings with the calibrated timebase.
    hsaiKestrel::ClockSettings computeDefaultClockSettings(bool externalSampleClock,
                                                           int32_t referenceClockSource,
                                                           bool externalSampleClockSource,
                                                           double referenceClockRateHz,
                                                           double externalSampleClockRateHz) override;
    vuUmbraHLConfig::SettlingDefaults computeDefaultSettings() override;
    void checkDeviceStatus(const hsaiKestrel::DeviceStatus& status) override;

    // clockType 0 runs the onboard sample clock with referenceClockSource
    // (0 to 3); any other clock type the external sample clock of
    // externalSampleClockSource (0, 1) at externalSampleClockRateHz.
    hsaiKestrel::ClockSettings computeClockSettings(uint32_t clockType,
                                                    uint32_t referenceClockSource,
                                                    uint32_t externalSampleClockSource,
                                                    bool useCalibratedTimebase,
                                                    double referenceClockRateHz,
                                                    double externalSampleClockRateHz) const;

  private:
    // The range adjust k and the self-calibration gain and offset of settings
    // (both always fetched, so a configuration absent from the self
    // calibration fails whether or not they are used); k = 0 fails when
    // the digital correction is on.
    struct Correction {
        double rangeAdjust;
        hsaiCommon::GainOffset selfCal;
    };
    Correction correctionOf(const hsaiKestrel::ChannelSettings& settings, bool correctionOn,
                            double rangeAdjust) const;

    boost::shared_ptr<const hsaiKestrel::KestrelDevCaps> capabilities_;
    std::shared_ptr<const vuUmbraCalData::UmbraCalData> calibrationData_;
};

// The verify the build installs for the hardware object.
std::unique_ptr<vu3710API::HighLevelVerify> makeUmbraHLVerify(
    const boost::shared_ptr<hsaiKestrel::KestrelDevCaps>& capabilities,
    const std::shared_ptr<vuUmbraCalData::UmbraCalData>& calibrationData);

}  // namespace vuUmbraHLConfig
