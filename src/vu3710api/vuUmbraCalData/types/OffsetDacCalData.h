// External calibration: gain (codes per volt) and offset (code at 0 V) of the
// offset DAC per channel, range and offset path.
#pragma once

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

template <typename Key>
class OffsetDacCalData : public GainOffsetCalibrationMap<OffsetDacCalData<Key>, Key> {
  public:
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/OffsetDacCalData";
};

}  // namespace vuUmbraCalData
