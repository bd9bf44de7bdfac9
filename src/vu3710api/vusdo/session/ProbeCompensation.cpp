#include "vusdo/session/ProbeCompensation.h"

#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

ProbeCompensation::ProbeCompensation(HardwareInterface& hardware,
                                     rocout::RoCoSessionInterface& routingSession,
                                     const std::string& routingDevice, const std::string& terminal,
                                     const std::string& signal)
    : hardware_(&hardware), route_(routingSession, routingDevice) {
    route_.setSource(signal);
    route_.setDestinations(terminal);
}

ProbeCompensation::~ProbeCompensation() {
    try {
        disable();
    } catch (...) {
        switchOffQuietly();
    }
}

void ProbeCompensation::switchOffQuietly() noexcept {
    try {
        hardware_->setProbeCompensationEnabled(false);
    } catch (...) {
        // The original failure is the one reported.
    }
}

void ProbeCompensation::reconnectQuietly() noexcept {
    try {
        route_.connect();
    } catch (...) {
        // The original failure is the one reported.
    }
}

void ProbeCompensation::enable() {
    hardware_->setProbeCompensationEnabled(true);
    try {
        route_.connect();
    } catch (...) {
        switchOffQuietly();
        throw;
    }
}

void ProbeCompensation::disable() {
    route_.disconnect();
    try {
        hardware_->setProbeCompensationEnabled(false);
    } catch (...) {
        // The generator runs on: so does its route, as the attribute says.
        reconnectQuietly();
        throw;
    }
}

}  // namespace vusdo
