/*
 * Drives both route groups through commit and invalidation by looping over their routes, and packs
 * their constructors into a factory.
 */
#include "vusdo/expert/RouteSteps.h"

#include <memory>

#include "vusdo/expert/DestinationRoutes.h"
#include "vusdo/expert/SourceRoutes.h"

namespace vusdo {

void DestinationRoutes::updateConnections() {
    // Two full passes are needed: if a terminal moves from the sixth route to the third, a single
    // pass would have the third claim it before the sixth lets go.
    for (Route* route : routes()) route->releaseStaleTerminals();
    for (Route* route : routes()) route->connectNewTerminals();
}

void DestinationRoutes::releaseAll() {
    for (Route* route : routes()) route->releaseAllTerminals();
}

void SourceRoutes::connectAll() {
    for (SourceRoute* route : routes()) route->connectSource();
}

void SourceRoutes::disconnectAll() {
    for (SourceRoute* route : routes()) route->disconnectSource();
}

void commitRoutes(DestinationRoutes& destinations, SourceRoutes& sources) {
    // If this throws, no source is connected in this commit.
    destinations.updateConnections();
    sources.connectAll();
}

void invalidateRoutes(DestinationRoutes& destinations, SourceRoutes& sources) {
    // Undoes the commit in reverse: sources were connected last, so they go first.
    sources.disconnectAll();
    destinations.releaseAll();
}

RouteGroupFactory deviceRouteGroupFactory() {
    RouteGroupFactory factory;
    // The functions capture nothing; the session pointer is dereferenced only when a group is
    // built, so it must be valid by then.
    factory.makeSourceRoutes = [](const RouteGroupContext& context) {
        return std::make_unique<SourceRoutes>(*context.routeSession, context.routeDeviceName,
                                              context.mapper);
    };
    factory.makeDestinationRoutes = [](const RouteGroupContext& context,
                                       ExportedTerminalAttributes& exportedTerminals,
                                       midt::Dependency& verifyRoot) {
        return std::make_unique<DestinationRoutes>(exportedTerminals, verifyRoot,
                                                   *context.routeSession,
                                                   context.routeDeviceName, context.mapper);
    };
    return factory;
}

}  // namespace vusdo
