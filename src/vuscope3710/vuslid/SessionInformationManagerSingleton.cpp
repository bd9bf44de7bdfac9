// The process-wide session-table manager.
#include "vuslid/SessionInformationManagerSingleton.h"

#include <memory>
#include <mutex>
#include <new>

#include "vuslid/GrowableSharedMemory.h"
#include "vuslid/SidlErrors.h"

namespace vuslid {

namespace {

constexpr SidlCode kHolderMemoryFull{vuerr::kMemoryFull, "nVUAPALS100_tStatus_kMemoryFull"};

// Members are destroyed in reverse order: the manager (which purges) first,
// then the auto-close manager (which stops its watchers), its mutex, the table.
struct Holder {
    LocalStatus status;
    ProcessChecker checker;
    CrossProcessAutoCloseSharedObjectsFactory objects{kSessionInformationName, 4};
    CrossProcessAutoCloseThreadFactory watchers{objects};
    CrossProcessAutoCloseThreadSignallerFactory signallers{objects};
    std::unique_ptr<SessionInformationTable> table;
    std::unique_ptr<MutexCrossProcess> autoCloseMutex;
    std::unique_ptr<AutoCloseManager> autoClose;
    std::unique_ptr<SessionInformationManager> manager;
    std::recursive_mutex processMutex;

    // Raises the holder's out-of-memory error (an earlier error keeps precedence).
    static bool failed(bool built, vuerr::Status& status) {
        if (built && !status.isError()) return false;
        VUSLID_RAISE(status, kHolderMemoryFull);
        return true;
    }

    void build(vuerr::Status& status) {
        std::unique_ptr<GrowableSharedMemory> memory(
            new (std::nothrow) GrowableSharedMemory(kSessionInformationName, status));
        if (failed(memory != nullptr, status)) return;
        table.reset(new (std::nothrow) SessionInformationTable(std::move(memory)));
        if (failed(table != nullptr, status)) return;
        {
            ScopedLock guard(*table, status);
            table->initialise(status);
        }
        if (failed(true, status)) return;
        vuhtl::String mutexName;
        mutexName.assignCString(kSessionInformationName, status);
        mutexName.appendCString("AutoCloseManagerMutex", status);
        if (failed(true, status)) return;
        autoCloseMutex.reset(new (std::nothrow) MutexCrossProcess(mutexName.c_str(), status));
        if (failed(autoCloseMutex != nullptr, status)) return;
        autoClose.reset(new (std::nothrow) AutoCloseManager(*autoCloseMutex, watchers, signallers));
        if (failed(autoClose != nullptr, status)) return;
        manager.reset(new (std::nothrow) SessionInformationManager(*autoClose, checker, *table));
        if (failed(manager != nullptr, status)) return;
        manager->purge(status);
    }
};

Holder& holder() {
    static Holder instance;
    return instance;
}

}  // namespace

SessionInformationManager* SessionInformationManagerSingleton::getInstance(vuerr::Status& status) {
    Holder& h = holder();
    std::lock_guard<std::recursive_mutex> hold(h.processMutex);
    if (h.status.isError()) {
        status.mergeCopy(h.status);
        return nullptr;
    }
    if (status.isError()) return nullptr;
    if (h.manager) return h.manager.get();
    LocalStatus local;
    h.build(local);
    if (local.isError()) {
        h.manager.reset();
        h.autoClose.reset();
        h.autoCloseMutex.reset();
        h.table.reset();
        h.status.assign(local);
        status.mergeCopy(local);
        return nullptr;
    }
    return h.manager.get();
}

}  // namespace vuslid
