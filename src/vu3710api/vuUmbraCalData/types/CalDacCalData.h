// External calibration: gain and offset of the calibration DAC per configuration.
#pragma once

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

struct CalDacCalDataTag;

template <typename Key>
class CalDacCalData : public KeyedCalibrationMap<Key, SerializableGainOffset<CalDacCalDataTag>> {
  public:
    using GainOffset = SerializableGainOffset<CalDacCalDataTag>;
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/CalDacCalData";
};

}  // namespace vuUmbraCalData
