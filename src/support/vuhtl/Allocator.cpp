#include "support/vuhtl/Allocator.h"

#include "support/status/Exception.h"

namespace vuhtl::err {

namespace {
thread_local unsigned tPendingFailures = 0;
}  // namespace

void failNextAllocations(unsigned count) noexcept { tPendingFailures = count; }

bool takePendingAllocationFailure() noexcept {
    if (tPendingFailures == 0) return false;
    --tPendingFailures;
    return true;
}

void reportMemoryFullStatus(vuerr::Status& status) noexcept {
    if (status.setCodeWithContext(vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"))) {
        status.appendCursor(2);
    }
}

}  // namespace vuhtl::err
