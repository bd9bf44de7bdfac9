// The work behind each step of the session's state machine: verify and commit
// through the scope expert's dependency graph, initiate and abort through the
// hardware, and the resolution of the fetch parameters for a fetch. It also
// keeps the acquisition started last: it is held while every setting its
// samples depend on holds the value in force it had at the initiate (a step
// below committed, a write or reset of a setting, has the settings compared
// again at the next question), and it ends only at a call that changes the
// hardware or the session's acquisition (a commit at other values, an
// initiate that starts another, an uncommit of the session, a lost hardware
// configuration), which marks the samples a fetch kept out of date. Asking
// ends nothing: with a setting away the acquisition is not held, and with
// the value back it is held again.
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
    // settings an acquisition keeps at its initiate. Without them an
    // acquisition is not held once a setting was written after its initiate.
    void setAcquisitionSettings(AcquisitionSettings& settings) noexcept { settings_ = &settings; }

    void verify() override;
    // Unverify: the settings may be written from here on, so they are
    // compared again at the next question.
    void invalidate() override;
    // Compares the settings if they await it (they are verified here). While
    // the acquisition is held and the hardware is configured, the hardware
    // holds these very settings and the acquisition: nothing is committed,
    // since a commit would cost its samples. Otherwise the acquisition ends
    // and the expert commits.
    void commit() override;
    // As invalidate (a step down of the state ends nothing).
    void uncommit() override;
    // Fails with 0xBFFA90E8 on hardware that is not configured; otherwise
    // keeps the settings in force, starts the acquisition (an earlier one
    // ends), empties the read-pointer cache and the trigger-time table and
    // records the start.
    void initiate() override;
    // Stops the acquisition; the start stays recorded, so the data of an
    // aborted acquisition can still be fetched.
    void abort() override;
    const FetchParameters& fetchVerify() override;

    // True while an acquisition started and no call ended it, whether its
    // settings hold their values or not.
    bool isInitiated() const noexcept { return initiated_; }
    // True when an acquisition started and a setting may have been written
    // since its settings were last compared: compare before answering.
    bool awaitsComparison() const noexcept { return initiated_ && compareAgain_; }
    // Compares the settings of an acquisition that awaits it: verified tells
    // whether they verified (settings that did not are not those of the
    // acquisition). Changes nothing but the answer kept.
    void compare(bool verified);
    // The answer of the last comparison: an acquisition started, no call
    // ended it, and every setting its samples depend on held its value in
    // force at the initiate (compare first while one awaits it).
    bool holdsAcquisition() const noexcept { return initiated_ && held_; }
    // Ends the acquisition; when there was one, the fetch-cache-invalid flag
    // becomes true, so that no sample of it is answered from where a fetch
    // kept it.
    void end();

    // Makes the next commit run every commit builder again (after the
    // hardware lost its configuration, or a record fetch stalled); the
    // acquisition ends.
    void forceRecommit();

  private:
    SessionExpertInterface& expert() const;

    HardwareInterface* hardware_;
    SessionExpertInterface* expert_ = nullptr;
    ReadPointerCacheInterface* readPointerCache_;
    AcquisitionSettings* settings_ = nullptr;
    bool initiated_ = false;
    // A step below committed came after the acquisition's start or the last
    // comparison of its settings.
    bool compareAgain_ = false;
    // What the last comparison found (true at the initiate).
    bool held_ = false;
    RecordTriggerTimeTable* triggerTimes_;
    atat::Attribute<bool>* fetchCacheInvalid_;
};

}  // namespace vusdo
