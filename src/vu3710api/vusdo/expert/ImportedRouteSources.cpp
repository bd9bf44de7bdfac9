/*
 * Looks up the five source nodes once, at construction, so that later writes through the
 * references reach the group's own nodes.
 */
#include "vusdo/expert/ImportedRouteSources.h"

namespace vusdo {

ImportedRouteSources::ImportedRouteSources(SourceRouteGroup& group)
    : referenceTrigger(group.sourceNode(kImportedReferenceTrigger)),
      startTrigger(group.sourceNode(kImportedStartTrigger)),
      advanceTrigger(group.sourceNode(kImportedAdvanceTrigger)),
      armTrigger(group.sourceNode(kImportedArmTrigger)),
      syncPulse(group.sourceNode(kImportedSyncPulse)) {}

}  // namespace vusdo
