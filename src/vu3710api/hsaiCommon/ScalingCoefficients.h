// The gain and offset that turn a channel's fetched samples into volts.
#pragma once

#include "hsaiCommon/GainOffset.h"

namespace hsaiCommon {

class ScalingCoefficients : public GainOffset {
  public:
    using GainOffset::GainOffset;
};

}  // namespace hsaiCommon
