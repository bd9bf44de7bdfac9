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

class ReferenceTriggerCommitBuilder : public midt::BuilderBase {
  public:
    // The trigger settings the builder reads, in reading order.
    struct Inputs {
        midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType;
        midt::CoercedReaderRecruiterInterface<boost::optional<TriggerSlope>>& slope;
        midt::CoercedReaderRecruiterInterface<boost::optional<TriggerWindowMode>>& windowMode;
        midt::CoercedReaderRecruiterInterface<int>& lowLevel;
        midt::CoercedReaderRecruiterInterface<int>& highLevel;
        midt::CoercedReaderRecruiterInterface<bool>& highResolution;
        midt::CoercedReaderRecruiterInterface<unsigned int>& channel;
        midt::CoercedReaderRecruiterInterface<int>& autoTrigger;
        midt::CoercedReaderRecruiterInterface<unsigned int>& longWaitTime;
        midt::CoercedReaderRecruiterInterface<unsigned int>& shortWaitTime;
        midt::CoercedReaderRecruiterInterface<TriggerCoupling>& coupling;
    };

    ReferenceTriggerCommitBuilder(midt::Dependency& root, HardwareInterface& hardware,
                                  const Inputs& inputs);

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
    midt::CoercedReaderAccessor<int> autoTrigger;
    midt::CoercedReaderAccessor<unsigned int> longWaitTime;
    midt::CoercedReaderAccessor<unsigned int> shortWaitTime;
    midt::CoercedReaderAccessor<TriggerCoupling> coupling;
};

}  // namespace vusdo
