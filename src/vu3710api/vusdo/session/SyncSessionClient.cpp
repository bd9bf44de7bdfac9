#include "vusdo/session/SyncSessionClient.h"

#include <atomic>

namespace vusdo {

namespace {

// The synchronisation library is not part of this build: no client.
std::unique_ptr<SyncSessionClientInterface> makeNoClient(DavuvSession&) {
    return nullptr;
}

std::atomic<SyncSessionClientFactory> factory{&makeNoClient};

}  // namespace

SyncSessionClientFactory replaceSyncSessionClientFactory(SyncSessionClientFactory next) noexcept {
    return factory.exchange(next != nullptr ? next : &makeNoClient);
}

SyncSessionClientFactory activeSyncSessionClientFactory() noexcept {
    return factory.load();
}

}  // namespace vusdo
