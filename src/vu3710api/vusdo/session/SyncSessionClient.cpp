/*
 * Holds the process-wide client factory in one atomic pointer, so it can be swapped while other
 * threads read it.
 */
#include "vusdo/session/SyncSessionClient.h"

#include <atomic>

#include "vusdo/session/DavuvSession.h"
#include "vusdo/session/LockstepSessionClient.h"

namespace vusdo {

namespace {

std::atomic<SyncSessionClientFactory> factory{&makeLockstepSessionClient};

}  // namespace

SyncSessionClientFactory replaceSyncSessionClientFactory(SyncSessionClientFactory next) noexcept {
    // Null becomes the default before the exchange, so the stored pointer is never null.
    return factory.exchange(next != nullptr ? next : &makeLockstepSessionClient);
}

SyncSessionClientFactory activeSyncSessionClientFactory() noexcept {
    return factory.load();
}

}  // namespace vusdo
