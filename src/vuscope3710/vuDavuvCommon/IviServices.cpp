// The process-wide table of engine and driver calls.
#include "vuDavuvCommon/IviServices.h"

#include <mutex>

namespace vuscopecommon {

namespace {

IviServices installed;
std::mutex installLock;

}  // namespace

const IviServices& iviServices() noexcept {
    return installed;
}

IviServices installIviServices(const IviServices& services) noexcept {
    std::lock_guard<std::mutex> hold(installLock);
    const IviServices previous = installed;
    installed = services;
    return previous;
}

}  // namespace vuscopecommon
