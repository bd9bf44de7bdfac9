// The gain and offset the FPGA's digital correction applies to a channel.
#pragma once

#include "hsaiCommon/GainOffset.h"

namespace hsaiCommon {

class DigitalCorrectionSettings : public GainOffset {
  public:
    using GainOffset::GainOffset;
};

}  // namespace hsaiCommon
