#include "vusdo/expert/ImportedRouteSources.h"

namespace vusdo {

ImportedRouteSources::ImportedRouteSources()
    : referenceTrigger("ImportedReferenceTrigger Source"),
      startTrigger("ImportedStartTrigger Source"),
      advanceTrigger("ImportedAdvanceTrigger Source"),
      armTrigger("ImportedArmTrigger Source"),
      syncPulse("ImportedSyncPulse Source") {}

}  // namespace vusdo
