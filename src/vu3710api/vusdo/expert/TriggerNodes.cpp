/*
 * Constructs the scope expert's trigger nodes, giving each its descriptive text and no initial
 * value.
 */
#include "vusdo/expert/TriggerNodes.h"

namespace vusdo {

// The texts pair with members by position in this list alone. Nodes of the same type, such as the
// low and high level, would still compile with their texts exchanged. Keep the list in the
// header's declaration order, which is the order of construction.
TriggerNodes::TriggerNodes()
    : triggerType("Trigger Type"),
      triggerSlope("Trigger Slope"),
      windowMode("Window Mode"),
      triggerSource("Trigger Source"),
      analogTriggerChannel("Analog trigger channel"),
      nominalTriggerChannelRange("Nominal range for the trigger channel"),
      actualTriggerChannelRange("Actual range for the trigger channel"),
      triggerLowLevel("Trigger Low Level"),
      triggerHighLevel("Trigger High Level"),
      highResolutionTrigger("High Resolution Trigger"),
      triggerDelayClocks("Trigger Delay (fpga clocks)"),
      autoTrigger("Auto Trigger"),
      autoTriggerLongWaitTime("Auto Trigger Long Wait Time"),
      autoTriggerShortWaitTime("Auto Trigger Short Wait Time"),
      triggerCoupling("Trigger Coupling"),
      timeQualifierCondition("Data trigger time qualifier condition"),
      timeQualifierMinimumSamples("Data trigger time qualifier minimum samples"),
      timeQualifierMaximumSamples("Data trigger time qualifier maximum samples") {}

}  // namespace vusdo
