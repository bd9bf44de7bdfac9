// The scope expert's intermediate trigger settings: the coerced trigger type,
// slope, window mode, source and channel, the trigger channel's ranges, the
// level codes, delay, auto-trigger and time-qualifier settings. An optional
// stays empty while the setting does not apply to the trigger type.
#pragma once

#include <boost/optional.hpp>
#include <string>

#include "midt/IntermediateNode.h"
#include "vusdo/builders/DataTriggerTimeQualifier.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct TriggerNodes {
    TriggerNodes();
    TriggerNodes(const TriggerNodes&) = delete;
    TriggerNodes& operator=(const TriggerNodes&) = delete;

    midt::IntermediateNode<TriggerType> triggerType;
    midt::IntermediateNode<boost::optional<TriggerSlope>> triggerSlope;
    midt::IntermediateNode<boost::optional<TriggerWindowMode>> windowMode;
    midt::IntermediateNode<std::string> triggerSource;
    midt::IntermediateNode<unsigned int> analogTriggerChannel;
    midt::IntermediateNode<Interval> nominalTriggerChannelRange;
    midt::IntermediateNode<Interval> actualTriggerChannelRange;
    midt::IntermediateNode<int> triggerLowLevel;
    midt::IntermediateNode<int> triggerHighLevel;
    midt::IntermediateNode<bool> highResolutionTrigger;
    midt::IntermediateNode<unsigned long> triggerDelayClocks;
    midt::IntermediateNode<TriggerModifier> autoTrigger;
    midt::IntermediateNode<unsigned int> autoTriggerLongWaitTime;
    midt::IntermediateNode<unsigned int> autoTriggerShortWaitTime;
    midt::IntermediateNode<TriggerCoupling> triggerCoupling;
    midt::IntermediateNode<boost::optional<DataTriggerTimeQualifier>> timeQualifierCondition;
    midt::IntermediateNode<unsigned long> timeQualifierMinimumSamples;
    midt::IntermediateNode<unsigned long> timeQualifierMaximumSamples;
};

}  // namespace vusdo
