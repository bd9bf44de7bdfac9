// Completes a device reset begun through route control when its scope ends,
// whether the scope is left normally or by an exception.
#pragma once

#include <memory>
#include <string>

#include "rocout/session/RoCoSessionInterface.h"

namespace vu3710API {

class DeviceResetGuard {
  public:
    DeviceResetGuard(std::shared_ptr<rocout::RoCoSessionInterface> session, std::string device)
        : session_(std::move(session)), device_(std::move(device)) {}
    DeviceResetGuard(const DeviceResetGuard&) = delete;
    DeviceResetGuard& operator=(const DeviceResetGuard&) = delete;
    // Completes an armed reset; standard exceptions of the completion are swallowed.
    ~DeviceResetGuard();

    // Begins the reset and arms the guard; an exception leaves it unarmed.
    void initiate();
    // initiate(), with a standard exception swallowed (the guard stays unarmed).
    void tryInitiate();
    // Begins the reset when none is begun, then completes it (exceptions propagate).
    void complete();
    // Completes an armed reset now, as the end of the scope would.
    void completeQuietly() noexcept;
    bool armed() const noexcept { return armed_; }

  private:
    std::shared_ptr<rocout::RoCoSessionInterface> session_;
    std::string device_;
    bool armed_ = false;
};

}  // namespace vu3710API
