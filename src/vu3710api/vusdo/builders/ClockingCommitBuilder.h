// The commit root's gate: commits the reference and sample clock settings.
// Every other commit builder depends on it, so the clocks are committed before
// anything that depends on them.
#pragma once

#include "midt/CoercedReaderAccessor.h"
#include "vusdo/builders/InvalidatableBuilder.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class ClockingCommitBuilder : public InvalidatableBuilder {
  public:
    ClockingCommitBuilder(midt::Dependency& root, HardwareInterface& hardware,
                          midt::CoercedReaderRecruiterInterface<ClockingTerminal>& referenceSource,
                          midt::CoercedReaderRecruiterInterface<double>& referenceRate,
                          midt::CoercedReaderRecruiterInterface<ClockingTerminal>& sampleSource,
                          midt::CoercedReaderRecruiterInterface<double>& sampleRate);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<ClockingTerminal> referenceSource;
    midt::CoercedReaderAccessor<double> referenceRate;
    midt::CoercedReaderAccessor<ClockingTerminal> sampleSource;
    midt::CoercedReaderAccessor<double> sampleRate;
};

}  // namespace vusdo
