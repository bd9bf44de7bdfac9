#include "vusdo/session/StateDelegate.h"

#include <cassert>

#include "support/status/Exception.h"

namespace vusdo {

namespace {

constexpr int32_t kErrorSampleClockNotLocked = static_cast<int32_t>(0xBFFA90E8u);

}  // namespace

StateDelegate::StateDelegate(HardwareInterface* hardware,
                             ReadPointerCacheInterface* readPointerCache,
                             RecordTriggerTimeTable* triggerTimes) noexcept
    : hardware_(hardware), readPointerCache_(readPointerCache), triggerTimes_(triggerTimes) {}

SessionExpertInterface& StateDelegate::expert() const {
    assert(expert_ != nullptr && "the device session sets the expert before any step");
    return *expert_;
}

void StateDelegate::verify() {
    expert().verify();
}

void StateDelegate::commit() {
    expert().commit();
}

void StateDelegate::initiate() {
    if (!hardware_->isHardwareConfigured()) {
        vuerr::throwError(
            kErrorSampleClockNotLocked,
            vuerr::ErrorContext{"vusdo/session/StateDelegate", __LINE__,
                                vuerr::libraryComponentName(), "vumxl::kErrorSampClkDCMLock"},
            [](vuxlator::json1::OrderedDataWriter&) {});
    }
    hardware_->initiateAcquisition();
    readPointerCache_->resetAll();
    initiated_ = true;
    triggerTimes_->clear();
}

void StateDelegate::abort() {
    hardware_->abortAcquisition();
}

FetchParameters StateDelegate::fetchVerify() {
    return expert().resolveFetchParameters();
}

void StateDelegate::forceRecommit() {
    expert().invalidateCommit();
}

}  // namespace vusdo
