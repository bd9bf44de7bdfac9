#include "miivi/session/LoadTimeGuards.h"

#include <pthread.h>

#include "miivi/session/ReadWriteLock.h"
#include "support/vuapal/ForkGate.h"
#include "support/vuapal/NeverDestroyed.h"
#include "support/vudynlib/LoadLock.h"

namespace miivi {

namespace {
// Never destroyed, as the registries they guard.
nVUAPAL000::NeverDestroyed<LoadTimeGuard> accessorGuard;
nVUAPAL000::NeverDestroyed<LoadTimeGuard> registryGuard;
nVUAPAL000::NeverDestroyed<LoadTimeGuard> importExportGuard;

// The library's fork handlers: the forking thread holds every process-wide
// lock of the library across a fork, so that a child never starts with one
// that another thread of its parent held (the child has no such thread to
// release it). They are taken in the order the library takes them: the gate
// first (every export passes it for its whole duration, entering it holding
// nothing, and leaves it where it calls what may reach the driver's exports,
// whose gate the driver's handlers, registered after these, hold before it),
// the guards (the accessor's is held while the session registry is made), then
// the registries' and the accessor's locks, which are never held while a
// guard is taken. A registry's erase destroys no session under its lock, so
// no thread waits inside one for a call into the driver. The load lock comes
// last: the relocation library is loaded inside it at the library's first
// look-up of a standard path, whatever else the thread holds, and its holder
// takes no other lock.
void holdForFork() {
    nVUAPAL000::libraryForkGate.holdForFork();
    for (LoadTimeGuard* guard : {&*accessorGuard, &*registryGuard, &*importExportGuard})
        guard->mutex.lock();
    ReadWriteLock::holdAllForFork();
    vudynlib::holdLoadsForFork();
}

void releaseAfterFork() {
    vudynlib::releaseLoadsAfterFork();
    ReadWriteLock::releaseAllAfterFork();
    for (LoadTimeGuard* guard : {&*importExportGuard, &*registryGuard, &*accessorGuard})
        guard->mutex.unlock();
    nVUAPAL000::libraryForkGate.releaseAfterFork();
}

void renewInChild() {
    vudynlib::renewLoadsInChild();
    ReadWriteLock::renewAllInChild();
    for (LoadTimeGuard* guard : {&*importExportGuard, &*registryGuard, &*accessorGuard})
        guard->mutex.renewInChild();
    nVUAPAL000::libraryForkGate.renewInChild();
}

// Registered as the library loads, before the driver library (which links
// this one) registers its own: fork handlers take their locks in the reverse
// order of registration, so these are taken after the driver's, which may
// be held while the driver calls this library.
[[maybe_unused]] const bool forkHandlersRegistered =
    pthread_atfork(holdForFork, releaseAfterFork, renewInChild) == 0;
}  // namespace

LoadTimeGuard& languageAccessorGuard() noexcept {
    return *accessorGuard;
}

LoadTimeGuard& sessionRegistryGuard() noexcept {
    return *registryGuard;
}

LoadTimeGuard& importExportRegistryGuard() noexcept {
    return *importExportGuard;
}

GuardedConstruction::GuardedConstruction(LoadTimeGuard& guard) : guard_(guard) {
    nVUAPALS100::tStatus::throwOnError(guard_.status);
    guard_.mutex.lock();
    nVUAPAL000::countForkOrderLockTaken();
}

}  // namespace miivi
