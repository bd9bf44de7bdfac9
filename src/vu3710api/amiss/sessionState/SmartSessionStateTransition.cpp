/*
 * Moves a session up and down four ordered levels, 1, 2, 4 and 8, with the delegate doing the work
 * of each step. A public request takes the mutex, refuses if an acquisition is still running where
 * that matters, then loops one level at a time towards its target. Because the levels are ordered
 * numbers, a request whose target is already reached does nothing. The delegate and the hardware
 * query are called with the mutex held, and the mutex is not recursive, so neither may call back
 * into this object.
 */
#include "amiss/sessionState/SmartSessionStateTransition.h"

#include <string>

#include "atat/attributes/AttributeStatusCodes.h"
#include "support/status/Exception.h"

namespace amiss {

using Lock = boost::unique_lock<boost::mutex>;

SmartSessionStateTransition::SmartSessionStateTransition(int32_t runningStatus,
                                                         HardwareIsDoneInterface& hardwareIsDone,
                                                         SessionStateTransitionInterface& delegate)
    : runningStatus_(atat::refusalCode(runningStatus)),
      hardwareIsDone_(&hardwareIsDone),
      delegate_(&delegate),
      state_(kStateUnverified) {}

SmartSessionStateTransition::~SmartSessionStateTransition() = default;

// Needs no running check: from 2, 4 or 8 the loop has nothing to climb, so a running session is
// left alone.
void SmartSessionStateTransition::verify() {
    Lock lock(mutex_);
    stepUpTo(kStateVerified);
}

void SmartSessionStateTransition::invalidate() {
    Lock lock(mutex_);
    checkNotRunning();
    stepDownTo(kStateUnverified);
}

void SmartSessionStateTransition::commit() {
    Lock lock(mutex_);
    checkNotRunning();
    // Still being in 8 after the check means the hardware has finished, so one step down lands
    // exactly on 4.
    if (state_ == kStateRunning) {
        stepDown();  // the acquisition is done: back to committed
    } else {
        stepUpTo(kStateCommitted);
    }
}

void SmartSessionStateTransition::uncommit() {
    Lock lock(mutex_);
    checkNotRunning();
    stepDownTo(kStateVerified);
}

void SmartSessionStateTransition::initiate() {
    Lock lock(mutex_);
    checkNotRunning();
    // A finished run goes 8 to 4 through the delegate's abort, then back to 8 through its
    // initiate; without the step down, the climb would find 8 already reached and start nothing.
    if (state_ == kStateRunning) stepDown();  // restart a finished acquisition
    stepUpTo(kStateRunning);
}

void SmartSessionStateTransition::abort() {
    Lock lock(mutex_);
    // Skips the running check, since stopping an unfinished acquisition is its purpose; below 4 it
    // has no effect.
    stepDownTo(kStateCommitted);
}

int32_t SmartSessionStateTransition::getState() const {
    Lock lock(mutex_);
    return state_;
}

bool SmartSessionStateTransition::isHardwareDone() {
    Lock lock(mutex_);
    return hardwareIsDone_->isHardwareDone();
}

// Upward steps call the delegate first and move the state only on success.
void SmartSessionStateTransition::stepUpTo(int32_t target) {
    // From 1 to 8 the delegate gets verify, commit and initiate in turn. If commit throws, the
    // state stays at 2 and a later request resumes there.
    while (state_ < target) {
        switch (state_) {
            case kStateUnverified:
                delegate_->verify();
                state_ = kStateVerified;
                break;
            case kStateVerified:
                delegate_->commit();
                state_ = kStateCommitted;
                break;
            default:
                delegate_->initiate();
                state_ = kStateRunning;
                break;
        }
    }
}

// Downward steps move the state first, so a failing delegate still leaves the
// session one level lower.
void SmartSessionStateTransition::stepDown() {
    switch (state_) {
        case kStateVerified:
            state_ = kStateUnverified;
            delegate_->invalidate();
            break;
        case kStateCommitted:
            state_ = kStateVerified;
            delegate_->uncommit();
            break;
        case kStateRunning:
            state_ = kStateCommitted;
            delegate_->abort();
            break;
        default:
            break;
    }
}

// Always ends at the target; the first failure is rethrown after the
// remaining steps, whose own failures are dropped.
void SmartSessionStateTransition::stepDownTo(int32_t target) {
    while (state_ > target) {
        try {
            stepDown();
        } catch (...) {
            // If abort throws on the way from 8 to 1, the state is already 4, so this loop still
            // runs uncommit and invalidate. It ends because each step lowers the state before
            // calling the delegate.
            while (state_ > target) {
                try {
                    stepDown();
                } catch (...) {
                }
            }
            throw;
        }
    }
}

void SmartSessionStateTransition::checkNotRunning() {
    // Passing this check does not mean the state has left 8, only that the hardware is done if it
    // is 8.
    if (state_ != kStateRunning) return;
    if (hardwareIsDone_->isHardwareDone()) return;
    const std::string message = "Session State: " + std::to_string(state_);
    vuerr::throwError(runningStatus_, VUERR_CONTEXT(errorDeviceIsRunning),
                      [&message](vuxlator::json1::OrderedDataWriter& writer) {
                          writer.addComment(message.c_str());
                      });
}

}  // namespace amiss
