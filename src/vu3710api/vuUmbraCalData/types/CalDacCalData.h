// External calibration: gain and offset of the calibration DAC per configuration.
#pragma once

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

template <typename Key>
class CalDacCalData : public GainOffsetCalibrationMap<CalDacCalData<Key>, Key> {
  public:
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/CalDacCalData";
};

}  // namespace vuUmbraCalData
