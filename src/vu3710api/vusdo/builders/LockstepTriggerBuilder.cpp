#include "vusdo/builders/LockstepTriggerBuilder.h"

namespace vusdo {

LockstepTriggerBuilder::LockstepTriggerBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<int>& masterAttribute,
    int32_t masterValue, midt::CoercedWriterRecruiterInterface<bool>& isLockstep,
    midt::CoercedWriterRecruiterInterface<bool>& isMaster)
    : BuilderBase(root, "Lockstep Trigger Builder"),
      masterInput(self, masterAttribute),
      masterValue(masterValue),
      lockstepOutput(self, isLockstep),
      masterOutput(self, isMaster) {}

void LockstepTriggerBuilder::resolve() {
    const int master = masterInput.get();
    lockstepOutput.set(master != 0);
    masterOutput.set(master != 0 && master == masterValue);
}

}  // namespace vusdo
