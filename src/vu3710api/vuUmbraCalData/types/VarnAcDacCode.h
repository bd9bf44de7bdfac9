// External calibration: the front-end chip's AC DAC code per channel and front-end stage.
#pragma once

#include <cstdint>

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

template <typename Key>
class VarnAcDacCode : public KeyedCalibrationMap<Key, uint16_t> {
  public:
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/VarnAcDacCode";
};

}  // namespace vuUmbraCalData
