// Self calibration: the ADC core offsets per channel.
#pragma once

#include "hsaiKestrel/AdcCoreOffsets.h"
#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

class CoreOffsets : public hsaiKestrel::AdcCoreOffsets {
  public:
    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        // The base's members are archived directly, so no base-object entry is expected in the
        // blob. The order is the stored order: changing it would put a core's offset under another
        // core without a read error.
        ar& coreOffset0& coreOffset1& coreOffset2& coreOffset3;
    }
};

template <typename Key>
class AdcCalData : public KeyedCalibrationMap<Key, CoreOffsets> {
  public:
    using CoreOffsets = vuUmbraCalData::CoreOffsets;
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/AdcCalData";
};

}  // namespace vuUmbraCalData
