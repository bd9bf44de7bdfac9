// A route from one signal source to a set of destination terminals, made and
// released through the route-control session. The owner states the wanted
// source and destinations, then connects; only connect, disconnect and
// destruction reach the route-control session.
#pragma once

#include <string>

namespace rocout {

class RouteSettingInterface {
  public:
    virtual ~RouteSettingInterface() = default;

    // The wanted source (a terminal or signal name; blank for none).
    virtual void setSource(const std::string& source) = 0;
    // The wanted destinations, a comma-separated list of terminal names.
    virtual void setDestinations(const std::string& destinations) = 0;
    // Releases the routes of the source last connected.
    virtual void disconnect() = 0;
    // The two halves of connect: release the routes no longer wanted, then
    // make the missing ones.
    virtual void releaseStaleRoutes() = 0;
    virtual void applyRoutes() = 0;

    // Makes the routes match the wanted source and destinations.
    void connect() {
        releaseStaleRoutes();
        applyRoutes();
    }
};

}  // namespace rocout
