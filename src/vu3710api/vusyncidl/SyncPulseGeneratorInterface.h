// What the device needs of an FPGA sync pulse generator: one pulse per call.
#pragma once

namespace vusyncidl {

class SyncPulseGeneratorInterface {
  public:
    virtual ~SyncPulseGeneratorInterface() = default;
    virtual void sendPulse() = 0;
};

}  // namespace vusyncidl
