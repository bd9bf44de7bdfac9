// The scope expert's routes of exported events: each route keeps the set of
// destination terminals an event is exported to, one route setting per
// connected terminal, and the node through which builders read and write the
// terminal set.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "atat/attributes/CaseInsensitiveLess.h"
#include "midt/ReferenceNode.h"
#include "rocout/RouteSettingInterface.h"
#include "vusdo/expert/ListRegistration.h"

namespace rocout {
class RoCoSessionInterface;
}  // namespace rocout

namespace vusdo {

class DestinationRoutes {
  public:
    class Route;
    using RouteList = std::vector<Route*>;
};

// One exported event's route. Destruction tears down the node (every link to
// it must already be gone), deletes the route settings in terminal order
// (each releases its routes), and last leaves the group's list.
class DestinationRoutes::Route {
  public:
    // Destination terminals, compared ignoring case.
    using TerminalSet = std::set<std::string, atat::CaseInsensitiveLess>;

    // Appends the route to its group's list.
    Route(RouteList& group, rocout::RoCoSessionInterface* routeSession,
          const std::string& deviceName, const std::string& routeName);
    Route(const Route&) = delete;
    Route& operator=(const Route&) = delete;
    ~Route();

    rocout::RoCoSessionInterface* getRouteSession() const { return routeSession; }
    const std::string& getDeviceName() const { return deviceName; }
    const std::string& getRouteName() const { return routeName; }
    midt::ReferenceNode<TerminalSet>& getRouteNode() { return routeNode; }
    // Takes over the route setting of a connected terminal, replacing (and
    // deleting) a previous one for the same terminal.
    void adoptRouteSetting(const std::string& terminal,
                           std::unique_ptr<rocout::RouteSettingInterface> setting);

  private:
    // Owns one route setting per terminal and deletes them in key order.
    class RouteSettings {
      public:
        RouteSettings() = default;
        RouteSettings(const RouteSettings&) = delete;
        RouteSettings& operator=(const RouteSettings&) = delete;
        ~RouteSettings();

        std::map<std::string, std::unique_ptr<rocout::RouteSettingInterface>> byTerminal;
    };

    ListRegistration<Route> registration;
    rocout::RoCoSessionInterface* routeSession;
    std::string deviceName;
    std::string routeName;
    TerminalSet terminals;
    RouteSettings routeSettings;
    midt::ReferenceNode<TerminalSet> routeNode;
};

}  // namespace vusdo
