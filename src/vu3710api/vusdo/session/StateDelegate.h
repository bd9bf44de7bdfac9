// The work behind each step of the session's state machine: verify and commit
// through the scope expert's dependency graph, initiate and abort through the
// hardware, and the resolution of the fetch parameters for a fetch. It also
// records whether an acquisition was started since the last uncommit, and
// marks the samples a fetch kept out of date when an uncommit discards it.
#pragma once

#include "amiss/sessionState/SessionStateTransitionInterface.h"
#include "atat/attributes/Attribute.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/FetchVerifyInterface.h"
#include "vusdo/session/ReadPointerCacheInterface.h"
#include "vusdo/session/RecordTriggerTime.h"
#include "vusdo/session/SessionExpertInterface.h"

namespace vusdo {

class StateDelegate : public amiss::SessionStateTransitionInterface, public FetchVerifyInterface {
  public:
    // None of the four is owned; all must outlive the delegate (the
    // fetch-cache-invalid flag may be null: nothing is marked then).
    StateDelegate(HardwareInterface* hardware, ReadPointerCacheInterface* readPointerCache,
                  RecordTriggerTimeTable* triggerTimes,
                  atat::Attribute<bool>* fetchCacheInvalid = nullptr) noexcept;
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
    // Forgets that an acquisition was started; when one was, it is
    // discarded (a setting changed after the initiate, among others): the
    // fetch-cache-invalid flag becomes true, so that no sample of it is
    // answered from where a fetch kept it.
    void uncommit() override;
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
    atat::Attribute<bool>* fetchCacheInvalid_;
};

}  // namespace vusdo
