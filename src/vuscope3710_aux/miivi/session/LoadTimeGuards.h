// The platform status and mutex pairs, built when the library is loaded, that
// serialise the construction of the process-wide registries.
#pragma once

#include "support/vuapal/ApalStatus.h"
#include "support/vuapal/ForkOrderHolding.h"
#include "support/vuapal/Mutex.h"

namespace miivi {

struct LoadTimeGuard {
    LoadTimeGuard() noexcept : mutex(status) {}
    nVUAPALS100::tStatus status;
    nVUAPAL000::tMutex mutex;
};

// Guards the language accessor, the miivi::Session registry and the
// import/export session registry.
LoadTimeGuard& languageAccessorGuard() noexcept;
LoadTimeGuard& sessionRegistryGuard() noexcept;
LoadTimeGuard& importExportRegistryGuard() noexcept;

// Raises the guard's status when it holds an error, then holds its mutex for
// the scope (counted in the thread's locks of the fork order).
class GuardedConstruction {
  public:
    explicit GuardedConstruction(LoadTimeGuard& guard);
    ~GuardedConstruction() {
        nVUAPAL000::countForkOrderLockReleased();
        guard_.mutex.unlock();
    }
    GuardedConstruction(const GuardedConstruction&) = delete;
    GuardedConstruction& operator=(const GuardedConstruction&) = delete;

  private:
    LoadTimeGuard& guard_;
};

}  // namespace miivi
