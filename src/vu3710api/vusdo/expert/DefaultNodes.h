// The scope expert's constants: the allowed-value lists its choice checks
// use, and the fixed defaults, timings and event names its builders compute
// with. The same for every device variant.
#pragma once

#include <string>
#include <vector>

#include "midt/ConstNode.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct DefaultNodes {
    DefaultNodes();
    DefaultNodes(const DefaultNodes&) = delete;
    DefaultNodes& operator=(const DefaultNodes&) = delete;

    midt::ConstNode<std::vector<VerticalCoupling>> allowedCouplings;
    midt::ConstNode<std::vector<FetchRelativeTo>> allowedFetchRelativeTo;
    midt::ConstNode<std::vector<FetchDataType>> allowedFetchDataTypes;
    midt::ConstNode<std::vector<TriggerModifier>> allowedTriggerModifiers;
    midt::ConstNode<std::vector<AcquisitionType>> allowedAcquisitionTypes;
    midt::ConstNode<std::vector<CalSignal>> allowedCalSignals;
    midt::ConstNode<TriggerSlope> defaultTriggerSlope;
    midt::ConstNode<int> maximumAllowableDecimation;
    midt::ConstNode<double> autoTriggerLongWaitTime;
    midt::ConstNode<double> autoTriggerShortWaitTime;
    midt::ConstNode<unsigned int> numberOfPipelinedStages;
    midt::ConstNode<std::string> syncPulseTerminal;
    midt::ConstNode<std::string> startTriggerEventInTopography;
    midt::ConstNode<std::string> referenceTriggerEventInTopography;
    midt::ConstNode<double> pipelineDelay;
};

}  // namespace vusdo
