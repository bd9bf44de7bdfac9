// Factory calibration: temperature gain constants per configuration.
#pragma once

#include <cstdint>

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

template <typename Key>
class TemperatureGainConstant : public KeyedCalibrationMap<Key, double> {
  public:
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/TemperatureGainConstant";
};

}  // namespace vuUmbraCalData
