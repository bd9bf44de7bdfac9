// When and with what result a calibration was last adjusted.
#pragma once

#include "vuUmbraCalData/types/SerializableVutypesAbsoluteTime.h"

namespace vuUmbraCalData {

class AdjustmentInfo {
  public:
    AdjustmentInfo() = default;
    virtual ~AdjustmentInfo() = default;
    AdjustmentInfo(const AdjustmentInfo&) = default;
    AdjustmentInfo& operator=(const AdjustmentInfo&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& time& value& flag;
    }

    SerializableVutypesAbsoluteTime time;
    float value = 0.0f;
    bool flag = false;
};

}  // namespace vuUmbraCalData
