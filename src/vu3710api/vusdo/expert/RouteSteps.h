// The route steps of the scope expert's commit and commit invalidation, and
// the factory of the device's own route groups.
#pragma once

#include "vusdo/expert/RouteGroups.h"

namespace vusdo {

class DestinationRoutes;
class SourceRoutes;

// Releases the stale outputs of every exported event before connecting any
// new one (so a terminal moved from one event to another is free when the
// second claims it), then connects every imported trigger's source; all in
// registration order. Route-control errors propagate; routes made before
// them remain.
void commitRoutes(DestinationRoutes& destinations, SourceRoutes& sources);

// Disconnects every imported trigger's source, then releases every exported
// output; the next commit connects everything again.
void invalidateRoutes(DestinationRoutes& destinations, SourceRoutes& sources);

// Builds the device's five imported-trigger routes and 17 exported-event
// routes on the context's route-control session (which must not be null).
RouteGroupFactory deviceRouteGroupFactory();

}  // namespace vusdo
