// The close function of auto-close requests.
#include "vuDavuvCommon/CloseFunction.h"

#include <atomic>

namespace vuscopecommon {

namespace {

// Until the driver's own close is installed at load, no close function is set.
std::atomic<vuslid::CloseFunction> current{nullptr};

}  // namespace

vuslid::CloseFunction closeFunctionPointer() noexcept {
    return current.load();
}

int32_t setCloseFunctionPointer(vuslid::CloseFunction close) noexcept {
    if (close == nullptr) return vuerr::kSoftwareFault;
    current.store(close);
    return 0;
}

}  // namespace vuscopecommon
