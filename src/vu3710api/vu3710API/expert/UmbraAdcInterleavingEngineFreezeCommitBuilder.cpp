/*
 * Carries the session's freeze setting to the hardware and then publishes it through a node that
 * other builders link to.
 */
#include "vu3710API/expert/UmbraAdcInterleavingEngineFreezeCommitBuilder.h"

#include "vu3710API/hardware/UmbraHardwareInterface.h"

namespace vu3710API {

UmbraAdcInterleavingEngineFreezeCommitBuilder::UmbraAdcInterleavingEngineFreezeCommitBuilder(
    midt::Dependency& root, UmbraHardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<bool>& freeze,
    midt::CoercedWriterRecruiterInterface<bool>& frozenState)
    : BuilderBase(root, "UmbraAdcInterleavingEngineFreezeCommitBuilder"),
      hardware(&hardware),
      freeze(self, freeze),
      frozenState(self, frozenState) {}

void UmbraAdcInterleavingEngineFreezeCommitBuilder::resolve() {
    const bool frozen = freeze.get();
    hardware->setAdcInterleavingEngineFrozen(frozen);
    // Written last: if the hardware call throws, dependents do not see a state that was never
    // committed.
    frozenState.set(frozen);
}

}  // namespace vu3710API
