#include "vumrecacq/WaitStrategy.h"

#include <sched.h>

#include <cerrno>
#include <ctime>

#include "support/status/Status.h"
#include "vumrecacq/EngineErrors.h"

namespace vumrecacq {

namespace {

constexpr const char* kSource = "vumrecacq/WaitStrategy";

}  // namespace

void WaitStrategy::setMode(int mode) {
    if (mode == kNotImplemented)
        vumrecacq_errors::raisePlatform(vuerr::kFeatureUnsupported, "vuapalerr_featureUnsupported",
                                        kSource, __LINE__, "wait strategy not implemented");
    if (mode < kYield || mode > kNotImplemented)
        vumrecacq_errors::raisePlatform(vuerr::kInvalidParameter, "vuapalerr_invalidParameter",
                                        kSource, __LINE__, "unsupported wait strategy");
    mode_ = mode;
}

void WaitStrategy::wait() {
    switch (mode_) {
        case kYield:
            sched_yield();
            return;
        case kSleep1ms: {
            timespec request{0, 1000000};
            timespec remaining{};
            // A signal cuts the sleep short: sleep on for what is left.
            while (nanosleep(&request, &remaining) != 0 && errno == EINTR) request = remaining;
            return;
        }
        default:
            return;
    }
}

}  // namespace vumrecacq
