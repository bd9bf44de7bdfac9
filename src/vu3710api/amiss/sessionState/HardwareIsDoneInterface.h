// Tells whether the hardware has finished (no acquisition running).
#pragma once

namespace amiss {

class HardwareIsDoneInterface {
  public:
    virtual ~HardwareIsDoneInterface() = default;
    virtual bool isHardwareDone() = 0;
};

}  // namespace amiss
