#include "vusdo/api/ForkOrder.h"

#include <pthread.h>

#include <array>

#include "atat/session/ErrorStore.h"
#include "support/vudynlib/LoadLock.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/lockStep/clientLockController.h"
#include "vusdo/session/DavuvSession.h"

namespace vusdo {

namespace {

// Outermost first. An open holds the session manager from start to end, and
// meanwhile loads the engine's binding, reads the hardware parts and resolves
// the bitfile in the installed directory: the manager comes before those, so
// that the forking thread never holds one of them while the open it waits for
// needs it. Each of the others is held alone (no lock of the library is taken
// while one of them is held), so their order among themselves is free. The
// per-thread call statuses' list comes last: a thread makes its record on its
// first call, inside a session's lock or any other, and takes no lock while
// it holds the list's.
//
// Beside the other libraries (the order of all of them: "Locks across a
// fork" in src/README.md): this set is registered as the library loads, so
// it runs after the handlers of the libraries that call this one and before
// those of the board model, which this one links.
//
// The load lock, inside which the relocation library is loaded at the first
// look-up of a standard path (as the library loads, or by a holder of the
// bitfile directory's lock) and the IVI engine, the synchronisation library
// and route control at the first session that needs them, takes no lock of
// the library: it comes after the others, before the call statuses' list.
//
// Not here: each session's own locks (its mutex, error store, state and
// register bus; see sessionManagerForkSteps); the clock scale's once (the system's
// once, which a child whose parent was inside it runs afresh); and the trace
// object, which makes no mutex.
std::array<ForkOrderEntry, 7> makeOrder() noexcept {
    return {{
        {"session manager", sessionManagerForkSteps()},
        {"IVI engine binding and its load-once guard", lockStep::engineBindingForkSteps()},
        {"installed hardware parts", vu3710API::umbraHardwarePartsForkSteps()},
        {"installed bitfile directory", vu3710API::installedBitfileForkSteps()},
        {"global error store", atat::globalErrorStoreForkSteps()},
        {"run-time library loads",
         {vudynlib::holdLoadsForFork, vudynlib::releaseLoadsAfterFork,
          vudynlib::renewLoadsInChild}},
        {"per-thread call statuses", threadCallStatusesForkSteps()},
    }};
}

const std::array<ForkOrderEntry, 7>& order() noexcept {
    static const std::array<ForkOrderEntry, 7> entries = makeOrder();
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
