// The session's acquisition controller for the synchronisation library:
// initiate marks the fetch cache invalid, initiates through the state machine
// and records the pair of system and device time; commit commits; isDone
// asks the hardware-done query. Failures go into the caller's status.
// Coordinator is the session's time coordinator (anything with coordinate()).
#pragma once

#include "amiss/sessionState/HardwareIsDoneInterface.h"
#include "amiss/sessionState/SessionStateTransitionInterface.h"
#include "atat/attributes/Attribute.h"
#include "atat/translateException/translateException.h"
#include "quorinch/LockstepController.h"

template <typename Coordinator>
class LockstepControllerImpl : public quorinch::LockstepController {
  public:
    // None of the objects is owned; all belong to the session.
    LockstepControllerImpl(amiss::SessionStateTransitionInterface* stateTransition,
                           amiss::HardwareIsDoneInterface* hardwareIsDone,
                           atat::Attribute<bool>* fetchCacheInvalid,
                           Coordinator* timeCoordinator) noexcept
        : stateTransition_(stateTransition),
          hardwareIsDone_(hardwareIsDone),
          fetchCacheInvalid_(fetchCacheInvalid),
          timeCoordinator_(timeCoordinator) {}
    ~LockstepControllerImpl() override = default;

    void initiate(vuerr::Status* status) override {
        if (status == nullptr || status->code < 0) return;
        try {
            // Through the public setter, so the flag counts as set by the user.
            fetchCacheInvalid_->setValue(true);
            stateTransition_->initiate();
            timeCoordinator_->coordinate();
        } catch (...) {
            atat::translateException(status);
        }
    }

    void commit(vuerr::Status* status) override {
        if (status == nullptr || status->code < 0) return;
        try {
            stateTransition_->commit();
        } catch (...) {
            atat::translateException(status);
        }
    }

    bool isDone(vuerr::Status* status) override {
        if (status == nullptr || status->code < 0) return false;
        try {
            return hardwareIsDone_->isHardwareDone();
        } catch (...) {
            atat::translateException(status);
            return false;
        }
    }

  private:
    amiss::SessionStateTransitionInterface* stateTransition_;
    amiss::HardwareIsDoneInterface* hardwareIsDone_;
    atat::Attribute<bool>* fetchCacheInvalid_;
    Coordinator* timeCoordinator_;
};
