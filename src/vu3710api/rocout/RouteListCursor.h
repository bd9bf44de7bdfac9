// One entry of an open route list: reads the entry's string properties.
#pragma once

#include <cstddef>
#include <string>

#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

class RouteListCursor {
  public:
    RouteListCursor(RoCoSessionInterface& session, RoCoSessionInterface::Handle list,
                    size_t position) noexcept
        : session_(&session), list_(list), position_(position) {}

    std::string getStringProperty(const std::string& name) const {
        return session_->getRouteListStringProperty(list_, position_, name);
    }
    // The route's name ("name" property).
    std::string getName() const { return getStringProperty("name"); }

  private:
    RoCoSessionInterface* session_;
    RoCoSessionInterface::Handle list_;
    size_t position_;
};

}  // namespace rocout
