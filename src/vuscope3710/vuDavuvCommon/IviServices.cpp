// The process-wide table of engine and driver calls.
#include "vuDavuvCommon/IviServices.h"

#include <mutex>
#include <new>

#include "vuDavuvCommon/ForkHandlers.h"

namespace vuscopecommon {

namespace {

IviServices installed;
std::mutex installLock;

}  // namespace

const IviServices& iviServices() noexcept {
    return installed;
}

IviServices installIviServices(const IviServices& services) noexcept {
    ensureDriverForkHandlers();
    std::lock_guard<std::mutex> hold(installLock);
    const IviServices previous = installed;
    installed = services;
    return previous;
}

void holdIviServicesForFork() noexcept {
    installLock.lock();
}

void releaseIviServicesAfterFork() noexcept {
    installLock.unlock();
}

void renewIviServicesInChild() noexcept {
    new (&installLock) std::mutex;
}

}  // namespace vuscopecommon
