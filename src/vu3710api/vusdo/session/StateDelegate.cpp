/*
 * Decides at each commit whether the hardware can be left alone or the expert has to commit. Three
 * flags carry the decision: initiated_ says that an acquisition exists, compareAgain_ that its
 * settings may have moved, and held_ what the last comparison found. Steps down only raise
 * compareAgain_, compare() settles it, and end() clears all three.
 */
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
    compareAgain_ = true;
}

void StateDelegate::commit() {
    // Compared first, since held_ may be stale after a write: a setting moved from 1.0 to 2.0 and
    // back counts as unchanged.
    if (awaitsComparison()) compare(true);
    if (holdsAcquisition() && hardware_->isHardwareConfigured()) return;
    end();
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
    // Reached only when the start succeeded; if it throws, the cache, the flags and the trigger
    // times stay as they were.
    readPointerCache_->resetAll();
    // Must precede the two assignments below, because end() clears both flags.
    end();
    initiated_ = true;
    held_ = true;
    triggerTimes_->clear();
}

void StateDelegate::uncommit() {
    compareAgain_ = true;
}

void StateDelegate::compare(bool verified) {
    if (!awaitsComparison()) return;
    held_ = verified && settings_ != nullptr && settings_->unchanged();
    compareAgain_ = false;
}

void StateDelegate::end() {
    // Remembered before the flag is cleared, so a repeated call finds nothing to end and leaves
    // the fetch flag alone.
    const bool ended = initiated_;
    initiated_ = false;
    held_ = false;
    compareAgain_ = false;
    if (ended && fetchCacheInvalid_ != nullptr) fetchCacheInvalid_->setValue(true);
}

void StateDelegate::abort() {
    hardware_->abortAcquisition();
}

const FetchParameters& StateDelegate::fetchVerify() {
    return expert().resolveFetchParameters();
}

void StateDelegate::forceRecommit() {
    // Without this, a held acquisition on configured hardware would make the next commit() return
    // early and never reach the expert.
    end();
    expert().invalidateCommit();
}

}  // namespace vusdo
