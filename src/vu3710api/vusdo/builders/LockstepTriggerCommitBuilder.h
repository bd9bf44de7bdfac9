// Commits whether the start and reference triggers are synchronised by the
// trigger clock (Lockstep) and whether this device is their master.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"

namespace vusdo {

class LockstepTriggerCommitBuilder : public midt::BuilderBase {
  public:
    LockstepTriggerCommitBuilder(
        midt::Dependency& root, HardwareInterface& hardware,
        midt::CoercedReaderRecruiterInterface<bool>& startTriggerIsLockstepped,
        midt::CoercedReaderRecruiterInterface<bool>& isStartTriggerMaster,
        midt::CoercedReaderRecruiterInterface<bool>& referenceTriggerIsLockstepped,
        midt::CoercedReaderRecruiterInterface<bool>& isReferenceTriggerMaster);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<bool> startTriggerIsLockstepped;
    midt::CoercedReaderAccessor<bool> isStartTriggerMaster;
    midt::CoercedReaderAccessor<bool> referenceTriggerIsLockstepped;
    midt::CoercedReaderAccessor<bool> isReferenceTriggerMaster;
};

}  // namespace vusdo
