/*
 * Gathers the synchronisation flags of both triggers and hands them to the hardware in one call.
 * The builder only reads nodes; its result is the hardware call, and it publishes no value for
 * other builders.
 */
#include "vusdo/builders/LockstepTriggerCommitBuilder.h"

namespace vusdo {

LockstepTriggerCommitBuilder::LockstepTriggerCommitBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<bool>& startTriggerIsLockstepped,
    midt::CoercedReaderRecruiterInterface<bool>& isStartTriggerMaster,
    midt::CoercedReaderRecruiterInterface<bool>& referenceTriggerIsLockstepped,
    midt::CoercedReaderRecruiterInterface<bool>& isReferenceTriggerMaster)
    : BuilderBase(root, "Lockstep Trigger Commit Builder"),
      hardware(&hardware),
      startTriggerIsLockstepped(self, startTriggerIsLockstepped),
      isStartTriggerMaster(self, isStartTriggerMaster),
      referenceTriggerIsLockstepped(self, referenceTriggerIsLockstepped),
      isReferenceTriggerMaster(self, isReferenceTriggerMaster) {}

void LockstepTriggerCommitBuilder::resolve() {
    const bool startLockstepped = startTriggerIsLockstepped.get();
    const bool startMaster = isStartTriggerMaster.get();
    const bool referenceLockstepped = referenceTriggerIsLockstepped.get();
    const bool referenceMaster = isReferenceTriggerMaster.get();
    // The arguments go trigger by trigger, the synchronised flag before the master flag. They all
    // are bool, so the compiler would accept a swapped pair without complaint; keep this order in
    // step with the callee.
    hardware->configureTriggerSync(startLockstepped, startMaster, referenceLockstepped,
                                   referenceMaster);
}

}  // namespace vusdo
