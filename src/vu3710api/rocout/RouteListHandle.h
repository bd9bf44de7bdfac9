// An open route list of a device on the route-control session, closed when
// the handle goes; the names of its entries are filled at opening.
#pragma once

#include <string>
#include <vector>

#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

class RouteListHandle {
  public:
    RouteListHandle(RoCoSessionInterface& session, const std::string& device,
                    std::vector<std::string>& texts);
    // Closes the list; never throws.
    ~RouteListHandle();
    RouteListHandle(const RouteListHandle&) = delete;
    RouteListHandle& operator=(const RouteListHandle&) = delete;

    RoCoSessionInterface::Handle handle() const noexcept { return list_; }

  private:
    RoCoSessionInterface* session_;
    RoCoSessionInterface::Handle list_;
};

}  // namespace rocout
