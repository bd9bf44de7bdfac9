// The allocation limit of the auto-setup's containers.
#include "autosetup/Allocation.h"

namespace vuscopeautosetup {

namespace {
// Allocations still allowed on this thread; negative: no limit.
thread_local int gAllowed = -1;
}  // namespace

bool allocationAllowed() noexcept {
    if (gAllowed < 0) return true;
    if (gAllowed == 0) return false;
    --gAllowed;
    return true;
}

ScopedAllocationLimit::ScopedAllocationLimit(int allowed) noexcept : previous_(gAllowed) {
    gAllowed = allowed;
}

ScopedAllocationLimit::~ScopedAllocationLimit() {
    gAllowed = previous_;
}

}  // namespace vuscopeautosetup
