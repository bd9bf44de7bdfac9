// Releases the routes of one device by name on the route-control session,
// for the owner "default"; a route that cannot be released is skipped.
#pragma once

#include <memory>
#include <string>

#include "rocout/session/RoCoSessionInterface.h"

namespace vusdo {

class RouteReleaser {
  public:
    RouteReleaser(std::shared_ptr<rocout::RoCoSessionInterface> session, std::string device)
        : session_(std::move(session)), device_(std::move(device)) {}

    // Releases "/" + device + "/" + route; a vuerr::Exception is swallowed.
    void release(const std::string& route) const;

  private:
    std::shared_ptr<rocout::RoCoSessionInterface> session_;
    std::string device_;
};

}  // namespace vusdo
