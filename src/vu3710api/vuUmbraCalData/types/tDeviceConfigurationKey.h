// The key of every per-configuration calibration map: a channel's settings as
// far as the calibrated value depends on them, ordered field by field.
#pragma once

#include <cstdint>
#include <tuple>

namespace vuUmbraCalData {

class iDeviceConfigurationKey {
  public:
    virtual ~iDeviceConfigurationKey() = default;
};

class tDeviceConfigurationKey : public iDeviceConfigurationKey {
  public:
    tDeviceConfigurationKey() = default;
    tDeviceConfigurationKey(uint32_t channelValue, uint32_t impedanceValue, uint32_t bandwidthValue,
                            uint32_t rangeValue, uint32_t extendedOffsetPathValue,
                            uint32_t frontEndStageValue)
        : channel(channelValue),
          impedance(impedanceValue),
          bandwidth(bandwidthValue),
          range(rangeValue),
          extendedOffsetPath(extendedOffsetPathValue),
          frontEndStage(frontEndStageValue) {}
    tDeviceConfigurationKey(const tDeviceConfigurationKey&) = default;
    tDeviceConfigurationKey& operator=(const tDeviceConfigurationKey&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& channel& impedance& bandwidth& range& extendedOffsetPath& frontEndStage;
    }

    friend bool operator<(const tDeviceConfigurationKey& a, const tDeviceConfigurationKey& b) {
        return a.fields() < b.fields();
    }
    friend bool operator==(const tDeviceConfigurationKey& a, const tDeviceConfigurationKey& b) {
        return a.fields() == b.fields();
    }

    uint32_t channel = 0;
    uint32_t impedance = 1;  // 1 50 Ohm, 2 1 MOhm, 0 independent of it
    uint32_t bandwidth = 0;  // 0 150 MHz limit, 1 full (or independent of it)
    uint32_t range = 1;      // range setting 1..9, 0 independent of it
    uint32_t extendedOffsetPath = 0;
    uint32_t frontEndStage = 0;  // 0..2, 2 also when independent of it

  private:
    std::tuple<const uint32_t&, const uint32_t&, const uint32_t&, const uint32_t&, const uint32_t&,
               const uint32_t&>
    fields() const {
        return std::tie(channel, impedance, bandwidth, range, extendedOffsetPath, frontEndStage);
    }
};

}  // namespace vuUmbraCalData
