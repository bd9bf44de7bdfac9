// The process-wide table of engine and driver calls.
#include "vuDavuvCommon/IviServices.h"

#include <mutex>
#include <new>

#include "support/vuapal/ForkOrderMutex.h"
#include "support/vuapal/RenewHeldInChild.h"
#include "vuDavuvCommon/ForkHandlers.h"

namespace vuscopecommon {

namespace {

// Keeps one table of calls, handed out by reference and replaced as a whole under installLock,
// which the hold, release and renew functions carry across a fork.
IviServices installed;
nVUAPAL000::ForkOrderMutex<std::mutex> installLock;

}  // namespace

const IviServices& iviServices() noexcept {
    return installed;
}

IviServices installIviServices(const IviServices& services) noexcept {
    ensureDriverForkHandlers();
    std::lock_guard hold(installLock);
    // Copied under the same lock as the overwrite, so the caller gets exactly the table it
    // displaced and can install it again later.
    const IviServices previous = installed;
    installed = services;
    return previous;
}

void holdIviServicesForFork() noexcept {
    installLock.raw().lock();
}

void releaseIviServicesAfterFork() noexcept {
    installLock.raw().unlock();
}

void renewIviServicesInChild() noexcept {
    nVUAPAL000::renewHeldInChild(installLock.raw());
}

}  // namespace vuscopecommon
