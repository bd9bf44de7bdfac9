// Named semaphores reporting through the driver's status.
#include "vuslid/CrossProcessSemaphore.h"

#include "support/vuapal/ToApalStatus.h"

namespace vuslid {

CrossProcessSemaphore::CrossProcessSemaphore(const char* name, int32_t mode,
                                             vuerr::Status& status) {
    if (status.isError()) return;
    auto apal = toApalStatus(status);
    semaphore_.open(0, name, mode, apal);
    fromApalStatus(apal, status);
}

void CrossProcessSemaphore::wait(vuerr::Status& status) {
    waitFor(nVUAPAL000::tSemaphore::kWaitForever, status);
}

bool CrossProcessSemaphore::waitFor(uint32_t milliseconds, vuerr::Status& status) {
    if (status.isError()) return false;
    auto apal = toApalStatus(status);
    const bool taken = semaphore_.wait(milliseconds, apal);
    fromApalStatus(apal, status);
    return taken;
}

void CrossProcessSemaphore::post() {
    semaphore_.post();
}

}  // namespace vuslid
