// The commit builder of the ADC interleaving engine's freeze: commits the
// session's freeze setting to the hardware and records it as the engine's
// committed state, which every channel commit depends on.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vu3710API {

class UmbraHardwareInterface;

class UmbraAdcInterleavingEngineFreezeCommitBuilder : public midt::BuilderBase {
  public:
    // The hardware is not owned and must outlive the builder.
    UmbraAdcInterleavingEngineFreezeCommitBuilder(
        midt::Dependency& root, UmbraHardwareInterface& hardware,
        midt::CoercedReaderRecruiterInterface<bool>& freeze,
        midt::CoercedWriterRecruiterInterface<bool>& frozenState);

    // Calls setAdcInterleavingEngineFrozen, then writes the state; a failing
    // hardware call leaves the state unwritten.
    void resolve() override;

  private:
    UmbraHardwareInterface* hardware;
    midt::CoercedReaderAccessor<bool> freeze;
    midt::CoercedWriterAccessor<bool> frozenState;
};

}  // namespace vu3710API
