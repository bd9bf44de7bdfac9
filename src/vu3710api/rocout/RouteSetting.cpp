/*
 * Reconciles the routes held in a sorted map with a wanted source and destination set. The setters
 * only store names and keys; releaseStaleRoutes then frees what is no longer wanted, and
 * applyRoutes revives or creates the rest and records the source as committed. Released routes
 * stay in the map, so they can be programmed again without a new calculation.
 */
#include "rocout/RouteSetting.h"

#include "rocout/RouteNames.h"
#include "support/status/Exception.h"

namespace rocout {

RouteSetting::RouteSetting(RoCoSessionInterface& session, const std::string& device)
    : session_(&session), device_(device) {}

RouteSetting::~RouteSetting() {
    // In key order, each handle destroying its route.
    while (!routes_.empty()) routes_.erase(routes_.begin());
}

void RouteSetting::setSource(const std::string& source) {
    // Both values are built before either member changes, so an exception here leaves the old name
    // and key as a matching pair.
    std::string qualified = qualifyTerminalName(device_, source);
    std::string key = routeKey(qualified);
    desiredSource_ = std::move(qualified);
    desiredSourceKey_ = std::move(key);
}

RouteSetting::Destinations RouteSetting::parseDestinations(const std::string& list) const {
    Destinations parsed;
    std::string::size_type begin = 0;
    while (begin < list.size()) {
        std::string::size_type comma = list.find(',', begin);
        // The last item has no comma; ending it at the list's size puts begin past the end and
        // stops the loop.
        if (comma == std::string::npos) comma = list.size();
        std::string qualified =
            qualifyTerminalName(device_, std::string_view(list).substr(begin, comma - begin));
        if (!qualified.empty()) {
            std::string key = routeKey(qualified);
            // emplace does not overwrite: for device Dev1, "PFI0, pfi0" yields one entry,
            // "/dev1/pfi0" with the name "/Dev1/PFI0".
            parsed.emplace(std::move(key), std::move(qualified));
        }
        begin = comma + 1;
    }
    return parsed;
}

void RouteSetting::setDestinations(const std::string& destinations) {
    destinations_ = parseDestinations(destinations);
}

void RouteSetting::releaseRoute(RouteHandle& route) {
    if (!route.isProgrammed()) return;
    try {
        // The order steps the state down from programmed to reserved to calculated, and the
        // terminal is reset only after both calls succeed.
        route.unprogram();
        route.unreserve();
        session_->resetTerminal(route.getDestination(), "default");
    } catch (const vuerr::ExceptionBase&) {
        // The route keeps the state it reached; the others are still released.
        settled_ = false;
    }
}

std::vector<RouteSetting::Routes::iterator> RouteSetting::routesOfSource(
    const std::string& sourceKey) {
    std::vector<Routes::iterator> found;
    // An empty destination key sorts before any other, so the search lands on the first route of
    // this source.
    for (auto it = routes_.lower_bound(RouteKey(sourceKey, std::string()));
         it != routes_.end() && it->first.first == sourceKey; ++it) {
        found.push_back(it);
    }
    return found;
}

template <typename Unwanted, typename Wanted, typename Missing>
void RouteSetting::compareWithDestinations(const std::string& sourceKey, Unwanted&& unwanted,
                                           Wanted&& wanted, Missing&& missing) {
    // A merge of two lists sorted by destination key. With routes a and c and destinations b and
    // c, it reports a as unwanted, b as missing and c as wanted. The routes are collected
    // beforehand, so missing may add to the map without the walk meeting the new entries.
    const std::vector<Routes::iterator> routes = routesOfSource(sourceKey);
    auto route = routes.begin();
    auto destination = destinations_.begin();
    while (route != routes.end() || destination != destinations_.end()) {
        if (destination == destinations_.end() ||
            (route != routes.end() && (*route)->first.second < destination->first)) {
            unwanted(*(*route)->second);
            ++route;
        } else if (route == routes.end() || destination->first < (*route)->first.second) {
            missing(*destination);
            ++destination;
        } else {
            wanted(*(*route)->second);
            ++route;
            ++destination;
        }
    }
}

void RouteSetting::disconnect() {
    settled_ = true;
    // Releasing changes a route's state but erases nothing, so the iterator stays valid.
    for (auto it = routes_.lower_bound(RouteKey(committedSourceKey_, std::string()));
         it != routes_.end() && it->first.first == committedSourceKey_; ++it) {
        releaseRoute(*it->second);
    }
}

void RouteSetting::releaseStaleRoutes() {
    settled_ = true;
    // A changed source makes all the committed source's routes stale, whatever their destinations;
    // with the same source only the dropped destinations are released.
    if (desiredSourceKey_ != committedSourceKey_) {
        disconnect();
        return;
    }
    compareWithDestinations(
        committedSourceKey_, [&](RouteHandle& route) { releaseRoute(route); }, [](RouteHandle&) {},
        [](const Destinations::value_type&) {});
}

void RouteSetting::applyRoutes() {
    if (desiredSource_.empty()) return;

    // Keep pass: take the wanted routes that are no longer programmed back to
    // programmed; those that fail are replaced below.
    std::vector<RouteKey> failed;
    for (const auto& it : routesOfSource(desiredSourceKey_)) {
        if (destinations_.find(it->first.second) == destinations_.end()) continue;
        RouteHandle& route = *it->second;
        if (route.isProgrammed()) continue;
        try {
            route.reserve();
            route.program();
        } catch (const vuerr::ExceptionBase&) {
            // Only the key is noted here; once erased below, the destination counts as missing and
            // the create pass makes a new route for it.
            failed.push_back(it->first);
        }
    }
    // Drop pass: the failed routes are destroyed with their handles.
    for (const RouteKey& key : failed) routes_.erase(key);

    // Create pass: a new programmed route for every wanted destination
    // without one.
    compareWithDestinations(
        desiredSourceKey_, [](RouteHandle&) {}, [](RouteHandle&) {},
        [&](const Destinations::value_type& destination) {
            // The handle enters the map only after create returns; if create throws, the handle is
            // destroyed and the exception leaves applyRoutes.
            auto route = std::make_unique<RouteHandle>(*session_);
            route->create(desiredSource_, destination.second, RouteHandle::kProgram);
            routes_.emplace(RouteKey(desiredSourceKey_, destination.first), std::move(route));
        });

    // Reached only when every missing route was created; the next release uses this key to find
    // the routes to free.
    committedSource_ = desiredSource_;
    committedSourceKey_ = desiredSourceKey_;
}

}  // namespace rocout
