#include "vusdo/session/StateDelegate.h"

#include "codes/DeviceStatusCodes.h"
#include "support/status/Exception.h"

namespace vusdo {

StateDelegate::StateDelegate(HardwareInterface* hardware,
                             ReadPointerCacheInterface* readPointerCache,
                             RecordTriggerTimeTable* triggerTimes,
                             atat::Attribute<bool>* fetchCacheInvalid) noexcept
    : hardware_(hardware),
      readPointerCache_(readPointerCache),
      triggerTimes_(triggerTimes),
      fetchCacheInvalid_(fetchCacheInvalid) {}

// The device session sets the expert before any step; a step without one is
// refused in every build (not only where assertions are compiled in).
SessionExpertInterface& StateDelegate::expert() const {
    if (expert_ == nullptr) {
        vucodes::raise(vucodes::kInternalError, "vusdo/session/StateDelegate", 21,
                          [](vuxlator::json1::OrderedDataWriter& writer) {
                              writer.addComment("The session has no expert yet.");
                          });
    }
    return *expert_;
}

void StateDelegate::verify() {
    expert().verify();
}

void StateDelegate::invalidate() {
    unjudged_ = true;
}

void StateDelegate::commit() {
    judge();
    if (initiated_ && hardware_->isHardwareConfigured()) return;
    discard();
    expert().commit();
}

void StateDelegate::initiate() {
    if (!hardware_->isHardwareConfigured()) {
        vucodes::raise(vucodes::kSampleClockNotLocked, "vusdo/session/StateDelegate", __LINE__,
            [](vuxlator::json1::OrderedDataWriter&) {});
    }
    // Kept before the start: a failure starts nothing.
    if (settings_ != nullptr) settings_->keep();
    hardware_->initiateAcquisition();
    readPointerCache_->resetAll();
    initiated_ = true;
    unjudged_ = false;
    triggerTimes_->clear();
}

void StateDelegate::uncommit() {
    unjudged_ = true;
}

void StateDelegate::judge() {
    if (!awaitsJudgement()) return;
    if (settings_ == nullptr || !settings_->unchanged()) {
        discard();
        return;
    }
    unjudged_ = false;
}

void StateDelegate::discard() {
    const bool discarded = initiated_;
    initiated_ = false;
    unjudged_ = false;
    if (discarded && fetchCacheInvalid_ != nullptr) fetchCacheInvalid_->setValue(true);
}

void StateDelegate::abort() {
    hardware_->abortAcquisition();
}

const FetchParameters& StateDelegate::fetchVerify() {
    return expert().resolveFetchParameters();
}

void StateDelegate::forceRecommit() {
    discard();
    expert().invalidateCommit();
}

}  // namespace vusdo
