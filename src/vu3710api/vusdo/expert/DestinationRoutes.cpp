#include "vusdo/expert/DestinationRoutes.h"

namespace vusdo {

DestinationRoutes::Route::Route(RouteList& group, rocout::RoCoSessionInterface* routeSession,
                                const std::string& deviceName, const std::string& routeName)
    : registration(group, this),
      routeSession(routeSession),
      deviceName(deviceName),
      routeName(routeName),
      routeNode("DestinationRouteNode", terminals) {}

// The members go in reverse order: the node, the route settings, the texts,
// and last the registration, which takes the route out of its group's list.
DestinationRoutes::Route::~Route() = default;

void DestinationRoutes::Route::adoptRouteSetting(
    const std::string& terminal, std::unique_ptr<rocout::RouteSettingInterface> setting) {
    routeSettings.byTerminal[terminal] = std::move(setting);
}

DestinationRoutes::Route::RouteSettings::~RouteSettings() {
    for (auto& entry : byTerminal) entry.second.reset();
}

}  // namespace vusdo
