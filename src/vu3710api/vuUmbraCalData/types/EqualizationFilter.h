// External calibration: the equalization filter per channel, impedance,
// bandwidth and range.
#pragma once

#include <boost/serialization/vector.hpp>

#include "hsaiKestrel/EqualizationFilter.h"
#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

class EqualizationFilterData : public hsaiKestrel::EqualizationFilter {
  public:
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The coefficients bring their own count from the blob. Nothing here limits it: the
        // hardware commit later converts the words it has room for and fills a shorter list with
        // zeros.
        ar& coefficients& auxiliaryValue;
    }
};

template <typename Key>
class EqualizationFilter : public KeyedCalibrationMap<Key, EqualizationFilterData> {
  public:
    using EqualizationFilterData = vuUmbraCalData::EqualizationFilterData;
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/EqualizationFilter";
};

}  // namespace vuUmbraCalData
