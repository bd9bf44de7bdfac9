// Commits the reference (analog) trigger from the trigger settings: the level
// codes scaled to 64-bit level words, the slope or, for a window trigger, the
// window mode, and the auto-trigger and coupling settings.
#pragma once

#include <boost/optional.hpp>

#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "vusdo/hardware/HardwareInterface.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct TriggerNodes;

class ReferenceTriggerCommitBuilder : public midt::BuilderBase {
  public:
    // Reads the trigger node group's type, slope, window mode, level codes,
    // high-resolution flag, channel, auto-trigger mode and waits, and coupling.
    ReferenceTriggerCommitBuilder(midt::Dependency& root, HardwareInterface& hardware,
                                  TriggerNodes& trigger);

    void resolve() override;

  private:
    HardwareInterface* hardware;
    midt::CoercedReaderAccessor<TriggerType> triggerType;
    midt::CoercedReaderAccessor<boost::optional<TriggerSlope>> slope;
    midt::CoercedReaderAccessor<boost::optional<TriggerWindowMode>> windowMode;
    midt::CoercedReaderAccessor<int> lowLevel;
    midt::CoercedReaderAccessor<int> highLevel;
    midt::CoercedReaderAccessor<bool> highResolution;
    midt::CoercedReaderAccessor<unsigned int> channel;
    midt::CoercedReaderAccessor<TriggerModifier> autoTrigger;
    midt::CoercedReaderAccessor<unsigned int> longWaitTime;
    midt::CoercedReaderAccessor<unsigned int> shortWaitTime;
    midt::CoercedReaderAccessor<TriggerCoupling> coupling;
};

}  // namespace vusdo
