/*
 * Keeps a per-thread countdown that can make container allocations fail on purpose, and writes the
 * out-of-memory code into a caller's status.
 */
#include "support/vuhtl/Allocator.h"

#include "support/status/Exception.h"

namespace vuhtl::err {

namespace {
// Allocations still allowed on this thread; negative: no limit.
thread_local int tAllowed = -1;
}  // namespace

bool allocationRefused() noexcept {
    if (tAllowed < 0) return false;
    if (tAllowed == 0) return true;
    --tAllowed;
    return false;
}

ScopedAllocationLimit::ScopedAllocationLimit(int allowed) noexcept : previous_(tAllowed) {
    tAllowed = allowed;
}

ScopedAllocationLimit::~ScopedAllocationLimit() {
    // Restoring the saved value lets limits nest, provided they end in reverse order on the same
    // thread.
    tAllowed = previous_;
}

void reportMemoryFullStatus(vuerr::Status& status) noexcept {
    if (status.setCodeWithContext(vuerr::kMemoryFull, VUERR_CONTEXT_CODE("vuapalerr_memoryFull"))) {
        status.appendCursor(2);
    }
}

}  // namespace vuhtl::err
