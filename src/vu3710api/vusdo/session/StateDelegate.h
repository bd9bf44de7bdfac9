// The work behind each step of the session's state machine: verify and commit
// through the scope expert's dependency graph, initiate and abort through the
// hardware, and the resolution of the fetch parameters for a fetch. It also
// keeps the acquisition started last for as long as the settings it depends
// on hold the values in force they had at its initiate: a step below
// committed (a write or reset of a setting) leaves it to be judged, with the
// settings verified, and only a judgement that finds one of them changed, or
// a commit the hardware needs anew, discards it and marks the samples a fetch
// kept out of date.
#pragma once

#include "amiss/sessionState/SessionStateTransitionInterface.h"
#include "atat/attributes/Attribute.h"
#include "vusdo/session/AcquisitionSettings.h"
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
    // Set once, after the device session has built its attributes: the
    // settings an acquisition keeps at its initiate. Without them a setting
    // written after an initiate discards the acquisition at its judgement.
    void setAcquisitionSettings(AcquisitionSettings& settings) noexcept { settings_ = &settings; }

    void verify() override;
    // Unverify: the settings may be written from here on, so an acquisition
    // started awaits judgement.
    void invalidate() override;
    // Judges an acquisition that awaits it (the settings are verified
    // here). While one is kept and the hardware is configured, the hardware
    // holds these very settings and the acquisition: nothing is committed,
    // since a commit would cost its samples. Otherwise the acquisition is
    // discarded and the expert commits.
    void commit() override;
    // As invalidate: an acquisition started awaits judgement.
    void uncommit() override;
    // Fails with 0xBFFA90E8 on hardware that is not configured; otherwise
    // keeps the settings in force, starts the acquisition, empties the
    // read-pointer cache and the trigger-time table and records the start.
    void initiate() override;
    // Stops the acquisition; the start stays recorded, so the data of an
    // aborted acquisition can still be fetched.
    void abort() override;
    const FetchParameters& fetchVerify() override;

    // True while an acquisition started and was not discarded, one awaiting
    // judgement included: judge it first (the session does, with the
    // settings verified).
    bool isInitiated() const noexcept { return initiated_; }
    // True when an acquisition started and a setting may have been written
    // since it was last judged.
    bool awaitsJudgement() const noexcept { return initiated_ && unjudged_; }
    // With the settings verified: discards an acquisition awaiting judgement
    // when a setting it depends on has another value in force than at its
    // initiate, and keeps it otherwise.
    void judge();
    // Forgets the acquisition; when there was one, the fetch-cache-invalid
    // flag becomes true, so that no sample of it is answered from where a
    // fetch kept it.
    void discard();

    // Makes the next commit run every commit builder again (after the
    // hardware lost its configuration, or a record fetch stalled); the
    // acquisition is discarded.
    void forceRecommit();

  private:
    SessionExpertInterface& expert() const;

    HardwareInterface* hardware_;
    SessionExpertInterface* expert_ = nullptr;
    ReadPointerCacheInterface* readPointerCache_;
    AcquisitionSettings* settings_ = nullptr;
    bool initiated_ = false;
    // A step below committed came after the acquisition's start or its last
    // judgement.
    bool unjudged_ = false;
    RecordTriggerTimeTable* triggerTimes_;
    atat::Attribute<bool>* fetchCacheInvalid_;
};

}  // namespace vusdo
