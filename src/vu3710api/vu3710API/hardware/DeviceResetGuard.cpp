/*
 * Pairs the start of a device reset with its completion, using armed_ to remember whether one is
 * pending.
 */
#include "vu3710API/hardware/DeviceResetGuard.h"

#include <exception>

namespace vu3710API {

DeviceResetGuard::~DeviceResetGuard() {
    completeQuietly();
}

void DeviceResetGuard::completeQuietly() noexcept {
    if (!armed_) return;
    // Cleared before the call, so a failed completion is not tried again.
    armed_ = false;
    try {
        session_->completeDeviceReset(device_);
    } catch (const std::exception&) {
    }
}

void DeviceResetGuard::initiate() {
    session_->initiateDeviceReset(device_);
    armed_ = true;
}

void DeviceResetGuard::tryInitiate() {
    try {
        initiate();
    } catch (const std::exception&) {
    }
}

void DeviceResetGuard::complete() {
    if (!armed_) initiate();
    // Disarmed first, so the destructor does not repeat a completion that throws.
    armed_ = false;
    session_->completeDeviceReset(device_);
}

}  // namespace vu3710API
