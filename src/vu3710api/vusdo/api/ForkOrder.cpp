#include "vusdo/api/ForkOrder.h"

#include <pthread.h>

#include <array>

#include "atat/session/ErrorStore.h"
#include "support/vuapal/ForkGate.h"
#include "support/vudynlib/LoadLock.h"
#include "vu3710API/hardware/InstalledBitfile.h"
#include "vu3710API/hardware/UmbraHardwareParts.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/lockStep/clientLockController.h"
#include "vusdo/session/DavuvSession.h"

namespace vusdo {

namespace {

// Outermost first. The gate comes first: every export passes it for its whole
// duration (DeviceApi_capi.cpp), entering it holding nothing, so every other
// lock of the library is taken inside it, and every call of the library into
// a platform library (the board model, the synchronisation library, route
// control, the IVI engine's session lock) is made inside it: a close's
// unregister from the synchronisation library and its release of the
// route-control session among them. A thread inside waits for no lock that
// the forking thread takes before it (the driver's and the auxiliary
// library's gates come before this one; the driver calls into this library
// from inside its own gate): it leaves the gate only while it waits
// (vuapal/Clock.cpp: every yield and sleep of the library's waits, the wait
// for a session's other users at a close among them; a session's mutex held
// by another call, atat/session/Session.cpp), holding no other lock of this
// list. An open holds the session manager from start to end, and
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
nVUAPAL000::tForkSteps gateForkSteps() noexcept {
    return {[]() noexcept { nVUAPAL000::libraryForkGate.holdForFork(); },
            []() noexcept { nVUAPAL000::libraryForkGate.releaseAfterFork(); },
            []() noexcept { nVUAPAL000::libraryForkGate.renewInChild(); }};
}

std::array<ForkOrderEntry, 8> makeOrder() noexcept {
    return {{
        {"gate", gateForkSteps()},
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

const std::array<ForkOrderEntry, 8>& order() noexcept {
    static const std::array<ForkOrderEntry, 8> entries = makeOrder();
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
