#include "miivi/session/LoadTimeGuards.h"

namespace miivi {

namespace {
LoadTimeGuard accessorGuard;
LoadTimeGuard registryGuard;
LoadTimeGuard importExportGuard;
}  // namespace

LoadTimeGuard& languageAccessorGuard() noexcept {
    return accessorGuard;
}

LoadTimeGuard& sessionRegistryGuard() noexcept {
    return registryGuard;
}

LoadTimeGuard& importExportRegistryGuard() noexcept {
    return importExportGuard;
}

GuardedConstruction::GuardedConstruction(LoadTimeGuard& guard) : guard_(guard) {
    nVUAPALS100::tStatus::throwOnError(guard_.status);
    guard_.mutex.lock();
}

}  // namespace miivi
