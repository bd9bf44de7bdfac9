// The Lockstep role of one trigger (start or reference): whether the trigger
// is synchronised at all, and whether this device is its master.
#pragma once

#include <cstdint>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

class LockstepTriggerBuilder : public midt::BuilderBase {
  public:
    // masterAttribute is the trigger's Lockstep master setting, an unsigned
    // session identifier (0: not synchronised); masterValue is the identifier
    // of this device's session. The two are compared as numbers, so a
    // negative masterValue never names the master.
    LockstepTriggerBuilder(midt::Dependency& root,
                           midt::CoercedReaderRecruiterInterface<unsigned int>& masterAttribute,
                           int32_t masterValue,
                           midt::CoercedWriterRecruiterInterface<bool>& isLockstep,
                           midt::CoercedWriterRecruiterInterface<bool>& isMaster);

    void resolve() override;

  private:
    midt::CoercedReaderAccessor<unsigned int> masterInput;
    int32_t masterValue;
    midt::CoercedWriterAccessor<bool> lockstepOutput;
    midt::CoercedWriterAccessor<bool> masterOutput;
};

}  // namespace vusdo
