#include "miivi/session/LoadTimeGuards.h"

#include "support/vuapal/NeverDestroyed.h"

namespace miivi {

namespace {
// Never destroyed, as the registries they guard.
nVUAPAL000::NeverDestroyed<LoadTimeGuard> accessorGuard;
nVUAPAL000::NeverDestroyed<LoadTimeGuard> registryGuard;
nVUAPAL000::NeverDestroyed<LoadTimeGuard> importExportGuard;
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
}

}  // namespace miivi
