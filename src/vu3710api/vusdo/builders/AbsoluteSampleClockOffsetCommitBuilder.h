// Commits the absolute sample clock offset as a fine timebase adjustment.
// Nothing is adjusted while an external sample clock is in use or no
// reference clock source is selected.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class AbsoluteSampleClockOffsetCommitBuilder : public midt::BuilderBase {
  public:
    AbsoluteSampleClockOffsetCommitBuilder(
        midt::Dependency& root, HardwareInterface& hardware,
        midt::CoercedReaderRecruiterInterface<double>& offsetSeconds,
        midt::CoercedReaderRecruiterInterface<ClockingTerminal>& referenceClockSource,
        midt::CoercedReaderRecruiterInterface<bool>& externalSampleClockInUse);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<double> offsetSeconds;
    midt::CoercedReaderAccessor<ClockingTerminal> referenceClockSource;
    midt::CoercedReaderAccessor<bool> externalSampleClockInUse;
};

}  // namespace vusdo
