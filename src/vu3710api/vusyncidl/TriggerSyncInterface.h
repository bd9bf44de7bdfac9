// What the device needs of an FPGA trigger sync block: its enable and the
// polarities of its two inputs.
#pragma once

#include <cstdint>

namespace vusyncidl {

class TriggerSyncInterface {
  public:
    virtual ~TriggerSyncInterface() = default;
    virtual void setEnabled(bool enable) = 0;
    // Polarity codes 0 and 1; any other is an invalid parameter.
    virtual void setPolarities(int32_t polarityA, int32_t polarityB) = 0;
};

}  // namespace vusyncidl
