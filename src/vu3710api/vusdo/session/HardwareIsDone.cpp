/*
 * Treats unconfigured hardware as done without asking it for its acquisition status.
 */
#include "vusdo/session/HardwareIsDone.h"

#include <exception>

namespace vusdo {

bool HardwareIsDone::isHardwareDone() {
    try {
        if (!hardware_->isHardwareConfigured()) return true;
        return hardware_->getAcquisitionStatus();
    } catch (const std::exception&) {
        return true;
    }
}

}  // namespace vusdo
