// Tells the session's state machine whether the hardware has finished the
// current acquisition, so writes are refused only while one really runs.
#pragma once

#include "amiss/sessionState/HardwareIsDoneInterface.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class HardwareIsDone : public amiss::HardwareIsDoneInterface {
  public:
    // The hardware is not owned and must outlive this object.
    explicit HardwareIsDone(HardwareInterface* hardware) noexcept : hardware_(hardware) {}
    ~HardwareIsDone() override = default;

    // True when the hardware is not configured or its acquisition is done;
    // also true when asking fails, so a broken device blocks no write. Never
    // throws.
    bool isHardwareDone() override;

  private:
    HardwareInterface* hardware_;
};

}  // namespace vusdo
