// Switches the probe-compensation signal and its route to the output terminal.
#pragma once

namespace vusdo {

class ProbeCompensationInterface {
  public:
    virtual void enable() = 0;
    virtual void disable() = 0;
    virtual ~ProbeCompensationInterface() = default;
};

}  // namespace vusdo
