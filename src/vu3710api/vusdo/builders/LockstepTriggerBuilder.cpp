/*
 * Derives two flags from one identifier, so that a trigger can be marked as master only when it is
 * also marked as synchronised.
 */
#include "vusdo/builders/LockstepTriggerBuilder.h"

#include <utility>

namespace vusdo {

LockstepTriggerBuilder::LockstepTriggerBuilder(
    midt::Dependency& root, midt::CoercedReaderRecruiterInterface<unsigned int>& masterAttribute,
    int32_t masterValue, midt::CoercedWriterRecruiterInterface<bool>& isLockstep,
    midt::CoercedWriterRecruiterInterface<bool>& isMaster)
    : BuilderBase(root, "Lockstep Trigger Builder"),
      masterInput(self, masterAttribute),
      masterValue(masterValue),
      lockstepOutput(self, isLockstep),
      masterOutput(self, isMaster) {}

void LockstepTriggerBuilder::resolve() {
    const unsigned int master = masterInput.get();
    lockstepOutput.set(master != 0);
    // A plain == would convert a masterValue of -1 to 4294967295 and match that identifier. The
    // zero test stops a masterValue of 0 from matching an unsynchronised trigger.
    masterOutput.set(master != 0 && std::cmp_equal(master, masterValue));
}

}  // namespace vusdo
