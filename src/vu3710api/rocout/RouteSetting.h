// A route setting keeps one source connected to a set of destination
// terminals of a device through the route-control session, making only the
// calls that close the difference between what is wanted and the routes it
// holds. Routes are kept per (source key, destination key); routes of an
// earlier source stay calculated until that source is wanted again or the
// setting is destroyed.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "rocout/RouteHandle.h"
#include "rocout/RouteSettingInterface.h"
#include "rocout/session/RoCoSessionInterface.h"

namespace rocout {

class RouteSetting : public RouteSettingInterface {
  public:
    using RouteKey = std::pair<std::string, std::string>;  // (source key, destination key)
    using Routes = std::map<RouteKey, std::unique_ptr<RouteHandle>>;
    using Destinations = std::map<std::string, std::string>;  // key -> qualified name

    // The session is not owned and must outlive the setting; device names the
    // device in the route-control library and qualifies short names.
    RouteSetting(RoCoSessionInterface& session, const std::string& device);
    RouteSetting(const RouteSetting&) = delete;
    RouteSetting& operator=(const RouteSetting&) = delete;
    // Destroys every route it holds (without unprogramming or resetting
    // terminals first).
    ~RouteSetting() override;

    void setSource(const std::string& source) override;
    void setDestinations(const std::string& destinations) override;
    void disconnect() override;
    void releaseStaleRoutes() override;
    void applyRoutes() override;

    // The comma-separated list as a map from key to qualified name: items are
    // trimmed, empty ones skipped, and of two items with one key the first stays.
    Destinations parseDestinations(const std::string& list) const;

    const std::string& desiredSource() const noexcept { return desiredSource_; }
    const std::string& desiredSourceKey() const noexcept { return desiredSourceKey_; }
    const std::string& committedSource() const noexcept { return committedSource_; }
    const Destinations& destinations() const noexcept { return destinations_; }
    const Routes& routes() const noexcept { return routes_; }
    // False when the last connect or disconnect left a route whose release
    // failed part way (the next one tries that release again).
    bool isSettled() const noexcept { return settled_; }

  private:
    // Unprograms, unreserves and resets the destination of a programmed
    // route; a vuerr::Exception ends the release of that route silently.
    void releaseRoute(RouteHandle& route);
    // The routes of a source key, in destination-key order.
    std::vector<Routes::iterator> routesOfSource(const std::string& sourceKey);
    // Walks the routes of sourceKey against the destination map; calls
    // unwanted(route) for each route no destination wants, wanted(route) for
    // each route a destination wants, and missing(destination) for each
    // destination without route (when given).
    template <typename Unwanted, typename Wanted, typename Missing>
    void compareWithDestinations(const std::string& sourceKey, Unwanted&& unwanted, Wanted&& wanted,
                                 Missing&& missing);

    RoCoSessionInterface* session_;
    std::string device_;
    std::string desiredSource_;
    std::string desiredSourceKey_;
    std::string committedSource_;
    std::string committedSourceKey_;
    Destinations destinations_;
    Routes routes_;
    bool settled_ = true;
};

}  // namespace rocout
