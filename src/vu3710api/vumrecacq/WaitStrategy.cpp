#include "vumrecacq/WaitStrategy.h"

#include "support/status/Status.h"
#include "vuapal/Clock.h"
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
        // Through the library's clock, which sleeps on after a signal and
        // which tests replace to let the engine's waits pass without pausing.
        case kYield:
            nVUAPAL000::yieldProcessor();
            return;
        case kSleep1ms:
            nVUAPAL000::sleepNanoseconds(1000000);
            return;
        default:
            return;
    }
}

}  // namespace vumrecacq
