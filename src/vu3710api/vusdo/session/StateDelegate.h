// The work behind each step of the session's state machine: verify and commit
// through the scope expert's dependency graph, initiate and abort through the
// hardware, and the resolution of the fetch parameters for a fetch. It also
// records whether an acquisition was started since the last uncommit.
#pragma once

#include "amiss/sessionState/SessionStateTransitionInterface.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/FetchVerifyInterface.h"
#include "vusdo/session/ReadPointerCacheInterface.h"
#include "vusdo/session/RecordTriggerTime.h"
#include "vusdo/session/SessionExpertInterface.h"

namespace vusdo {

class StateDelegate : public amiss::SessionStateTransitionInterface, public FetchVerifyInterface {
  public:
    // None of the three is owned; all must outlive the delegate.
    StateDelegate(HardwareInterface* hardware, ReadPointerCacheInterface* readPointerCache,
                  RecordTriggerTimeTable* triggerTimes) noexcept;
    StateDelegate(const StateDelegate&) = delete;
    StateDelegate& operator=(const StateDelegate&) = delete;
    ~StateDelegate() override = default;

    // Set once, after the device session has built its expert; verify,
    // commit, fetchVerify and forceRecommit need it.
    void setExpert(SessionExpertInterface& expert) noexcept { expert_ = &expert; }

    void verify() override;
    // Unverify: nothing to undo.
    void invalidate() override {}
    void commit() override;
    // Forgets that an acquisition was started.
    void uncommit() override { initiated_ = false; }
    // Fails with 0xBFFA90E8 on hardware that is not configured; otherwise
    // starts the acquisition, empties the read-pointer cache and the
    // trigger-time table and records the start.
    void initiate() override;
    // Stops the acquisition; the start stays recorded, so the data of an
    // aborted acquisition can still be fetched.
    void abort() override;
    const FetchParameters& fetchVerify() override;

    bool isInitiated() const noexcept { return initiated_; }

    // Makes the next commit run every commit builder again (after the
    // hardware lost its configuration, or a record fetch stalled).
    void forceRecommit();

  private:
    SessionExpertInterface& expert() const;

    HardwareInterface* hardware_;
    SessionExpertInterface* expert_ = nullptr;
    ReadPointerCacheInterface* readPointerCache_;
    bool initiated_ = false;
    RecordTriggerTimeTable* triggerTimes_;
};

}  // namespace vusdo
