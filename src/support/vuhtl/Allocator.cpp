#include "support/vuhtl/Allocator.h"

#include "support/status/Exception.h"

namespace vuhtl::err {

void reportMemoryFullStatus(vuerr::Status& status) noexcept {
    if (status.setCodeWithContext(vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"))) {
        status.appendCursor(2);
    }
}

}  // namespace vuhtl::err
