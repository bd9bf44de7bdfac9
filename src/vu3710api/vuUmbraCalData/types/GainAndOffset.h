// Self calibration: gain and the DC- and AC-coupled offsets per channel,
// impedance, range and offset path.
#pragma once

#include "vuUmbraCalData/types/KeyedCalibrationMap.h"

namespace vuUmbraCalData {

class SelfCalGainOffset {
  public:
    SelfCalGainOffset() = default;
    virtual ~SelfCalGainOffset() = default;
    SelfCalGainOffset(const SelfCalGainOffset&) = default;
    SelfCalGainOffset& operator=(const SelfCalGainOffset&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& gain& offsetDc& offsetAc;
    }

    double gain = 0.0;
    double offsetDc = 0.0;  // coupling 1 (DC)
    double offsetAc = 0.0;  // any other coupling (AC)
};

template <typename Key>
class GainAndOffset : public KeyedCalibrationMap<Key, SelfCalGainOffset> {
  public:
    using GainOffset = SelfCalGainOffset;
    static constexpr const char* kSourceFile = "vuUmbraCalData/types/GainAndOffset";
};

}  // namespace vuUmbraCalData
