// When and with what result a calibration was last verified.
#pragma once

#include "vuUmbraCalData/types/SerializableVutypesAbsoluteTime.h"

namespace vuUmbraCalData {

class VerificationInfo {
  public:
    VerificationInfo() = default;
    virtual ~VerificationInfo() = default;
    VerificationInfo(const VerificationInfo&) = default;
    VerificationInfo& operator=(const VerificationInfo&) = default;

    template <class Archive>
    void serialize(Archive& ar, unsigned /*version*/) {
        ar& time& value;
    }

    SerializableVutypesAbsoluteTime time;
    float value = 0.0f;
};

}  // namespace vuUmbraCalData
