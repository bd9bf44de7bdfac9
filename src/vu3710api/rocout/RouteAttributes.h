// The route-control library's route attributes object that a route is
// calculated with; released with the session when owned.
#pragma once

#include <cstdint>

#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

class RouteAttributes {
  public:
    // Obtains a new attributes object from the session (errors thrown).
    explicit RouteAttributes(RoCoSessionInterface& session);
    RouteAttributes(const RouteAttributes&) = delete;
    RouteAttributes& operator=(const RouteAttributes&) = delete;
    // Releases the object; a failure to do so is swallowed.
    ~RouteAttributes();

    void setCalculationTargetState(int32_t state);
    RoCoSessionInterface::Handle handle() const noexcept { return handle_; }

  private:
    RoCoSessionInterface* session_;
    RoCoSessionInterface::Handle handle_;
    bool owned_;
};

}  // namespace rocout
