// A route from one signal source to a set of destination terminals, made and
// released through the route-control session. Destroying a setting releases
// the routes it made.
#pragma once

namespace rocout {

class RouteSettingInterface {
  public:
    virtual ~RouteSettingInterface() = default;
};

}  // namespace rocout
