#include "vusdo/expert/RouteSteps.h"

#include "vusdo/expert/DestinationRoutes.h"
#include "vusdo/expert/SourceRoutes.h"

namespace vusdo {

void commitRoutes(DestinationRoutes& destinations, SourceRoutes& sources) {
    for (DestinationRoutes::Route* route : destinations.routes()) route->releaseStaleTerminals();
    for (DestinationRoutes::Route* route : destinations.routes()) route->connectNewTerminals();
    for (SourceRoute* route : sources.routes()) route->connectSource();
}

void invalidateRoutes(DestinationRoutes& destinations, SourceRoutes& sources) {
    for (SourceRoute* route : sources.routes()) route->getSetting().disconnect();
    for (DestinationRoutes::Route* route : destinations.routes()) route->releaseAllTerminals();
}

}  // namespace vusdo
