// The scope expert's view of the imported routes' source nodes: the verify
// builders that choose a trigger's source write into the node of that
// trigger's route in the source route group, which commit reads when it
// connects the route. A node that nothing writes keeps the empty text, which
// routes nothing.
#pragma once

#include "vusdo/expert/RouteGroups.h"

namespace vusdo {

struct ImportedRouteSources {
    // Binds to the group's nodes; the group must outlive this record.
    explicit ImportedRouteSources(SourceRouteGroup& group);
    ImportedRouteSources(const ImportedRouteSources&) = delete;
    ImportedRouteSources& operator=(const ImportedRouteSources&) = delete;

    RouteSourceNode& referenceTrigger;
    RouteSourceNode& startTrigger;
    RouteSourceNode& advanceTrigger;
    RouteSourceNode& armTrigger;
    RouteSourceNode& syncPulse;
};

}  // namespace vusdo
