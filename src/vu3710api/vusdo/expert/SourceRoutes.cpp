#include "vusdo/expert/SourceRoutes.h"

#include "vusdo/expert/ListRegistration.h"

namespace vusdo {

void SourceRoutes::removeEntry(EntryList& list, SourceRoute* entry) noexcept {
    removeFromList(list, entry);
}

}  // namespace vusdo
