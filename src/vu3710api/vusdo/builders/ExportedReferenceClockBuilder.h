// Commits the reference clock export terminal. The hardware is left alone
// until a terminal other than 1 (no export) is first requested; from then on
// every commit passes the terminal, so a later 1 turns the export off again.
#pragma once

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class ExportedReferenceClockBuilder : public midt::BuilderBase {
  public:
    ExportedReferenceClockBuilder(
        midt::Dependency& root, HardwareInterface& hardware,
        midt::CoercedReaderRecruiterInterface<ClockingTerminal>& terminal);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<ClockingTerminal> terminal;
    // Set after the first call reached the hardware; never cleared.
    bool applied = false;
};

}  // namespace vusdo
