// Factory calibration: the front-end chip's bandwidth code per channel and front-end stage.
#pragma once

#include <cstdint>

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

template <typename Key>
class VarnBwCalData : public KeyedCalibrationMap<Key, uint8_t> {
  public:
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/VarnBwCalData";
};

}  // namespace vuUmbraCalData
