#include "vusdo/expert/ImportedRouteSources.h"

namespace vusdo {

ImportedRouteSources::ImportedRouteSources()
    : referenceTrigger("ImportedReferenceTrigger Source") {}

}  // namespace vusdo
