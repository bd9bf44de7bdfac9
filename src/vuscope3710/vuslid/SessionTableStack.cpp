// Building the session table's objects of a process.
#include "vuslid/SessionTableStack.h"

#include <new>

#include "vuslid/GrowableSharedMemory.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

constexpr SidlCode kStackMemoryFull{vuerr::kMemoryFull, "nVUAPALS100_tStatus_kMemoryFull"};

// Raises the out-of-memory error of a step (an earlier error keeps precedence).
bool failed(bool built, vuerr::Status& status) {
    if (built && !status.isError()) return false;
    VUSLID_RAISE(status, kStackMemoryFull);
    return true;
}

}  // namespace

void SessionTableStack::build(vuerr::Status& status) {
    if (status.isError()) return;
    std::unique_ptr<GrowableSharedMemory> memory(new (std::nothrow)
                                                     GrowableSharedMemory(name_, status));
    bool ok = !failed(memory != nullptr, status);
    if (ok) {
        table.reset(new (std::nothrow) SessionInformationTable(std::move(memory)));
        ok = !failed(table != nullptr, status);
    }
    if (ok) {
        {
            ScopedLock guard(*table, status);
            table->initialise(status);
        }
        vuhtl::String mutexName;
        mutexName.assignCString(name_, status);
        mutexName.appendCString("AutoCloseManagerMutex", status);
        if (!failed(true, status))
            autoCloseMutex.reset(new (std::nothrow) MutexCrossProcess(mutexName.c_str(), status));
        ok = !failed(autoCloseMutex != nullptr, status);
    }
    if (ok) {
        autoClose.reset(new (std::nothrow) AutoCloseManager(*autoCloseMutex, watchers, signallers));
        ok = !failed(autoClose != nullptr, status);
    }
    if (ok) {
        manager.reset(new (std::nothrow) SessionInformationManager(*autoClose, checker, *table));
        ok = !failed(manager != nullptr, status);
    }
    if (ok) manager->purge(status);
    if (status.isError()) {
        reset();
        return;
    }
    // A killed process left its liveness lock, and its auto-close objects:
    // these go first, while the lock file still shows its process ended (a
    // name without one proves nothing), then the lock files.
    LocalStatus own;
    ScopedLock guard(*manager, own);
    manager->removeAbandonedAutoCloseObjects(guard, own);
}

void SessionTableStack::reset() noexcept {
    // A watcher still serving a close request runs the close function, which
    // uses the manager: every watcher ends before the manager goes.
    if (autoClose) autoClose->stopAll();
    manager.reset();
    autoClose.reset();
    autoCloseMutex.reset();
    table.reset();
}

}  // namespace vuslid
