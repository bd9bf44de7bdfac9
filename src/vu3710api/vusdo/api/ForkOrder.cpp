#include "vusdo/api/ForkOrder.h"

#include <pthread.h>

#include <array>

#include "atat/session/ErrorStore.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/lockStep/clientLockController.h"

namespace vusdo {

namespace {

// Outermost first. An open holds the session manager from start to end, and
// meanwhile loads the engine's binding, reads the hardware parts and resolves
// the bitfile in the installed directory: the manager comes before those, so
// that the forking thread never holds one of them while the open it waits for
// needs it. Each of the others is held alone (no lock of the library is taken
// while one of them is held), so their order among themselves is free.
//
// Beside the other libraries: pthread_atfork runs the prepare handlers in the
// reverse order of registration (and the parent and child handlers in that
// order). This set is registered as the library loads, so after the board
// model's (a library this one links, loaded first), whose locks an open
// takes inside the manager's, and before those of the libraries that call
// this one (loaded after it), which hold their locks while they call here:
// their locks are taken before this library's, and the board model's after.
//
// Not here: each session's own locks (its mutex, error store, state and
// register bus; see sessionManagerForkSteps); the per-thread call statuses'
// list, whose own handlers hold it (it is taken alone, by a call on a
// session, never under the manager); the clock scale's once (the system's
// once, which a child whose parent was inside it runs afresh); and the trace
// object, which makes no mutex.
std::array<ForkOrderEntry, 5> makeOrder() noexcept {
    return {{
        {"session manager", sessionManagerForkSteps()},
        {"IVI engine binding and its load-once guard", lockStep::engineBindingForkSteps()},
        {"installed hardware parts", vu3710API::umbraHardwarePartsForkSteps()},
        {"installed bitfile directory", vu3710API::installedBitfileForkSteps()},
        {"global error store", atat::globalErrorStoreForkSteps()},
    }};
}

const std::array<ForkOrderEntry, 5>& order() noexcept {
    static const std::array<ForkOrderEntry, 5> entries = makeOrder();
    return entries;
}

void holdAll() {
    for (const ForkOrderEntry& entry : order())
        if (entry.steps.hold != nullptr) entry.steps.hold();
}

void releaseAll() {
    for (auto entry = order().rbegin(); entry != order().rend(); ++entry)
        if (entry->steps.release != nullptr) entry->steps.release();
}

void renewAll() {
    for (const ForkOrderEntry& entry : order())
        if (entry.steps.renew != nullptr) entry.steps.renew();
}

// Made as the library loads (the manager and the global store with it), so
// that no lock is first made inside the handlers.
[[maybe_unused]] const bool forkHandlersRegistered =
    (order(), sessionManager(), atat::globalErrorStore(),
     pthread_atfork(holdAll, releaseAll, renewAll) == 0);

}  // namespace

std::span<const ForkOrderEntry> forkOrder() noexcept {
    return order();
}

}  // namespace vusdo
