/*
 * Fills the expert's constant nodes, giving each a display name and its one value when the struct
 * is built. Nothing here depends on the device or session, so builders linked to these nodes see
 * the same values in every session.
 */
#include "vusdo/expert/DefaultNodes.h"

namespace vusdo {

// A choice check passes just what its list holds: allowedAcquisitionTypes has one entry, so Normal
// alone is accepted. The sync pulse, start trigger and reference trigger strings are spelled
// exactly as the event names in DestinationRoutes.cpp, so changing one side alone would make them
// differ.
DefaultNodes::DefaultNodes()
    : allowedCouplings("Allowed Couplings", {VerticalCoupling::AC, VerticalCoupling::DC}),
      allowedFetchRelativeTo(
          "Allowed FetchRelativeTo",
          {FetchRelativeTo::Start, FetchRelativeTo::Pretrigger, FetchRelativeTo::ReadPointer,
           FetchRelativeTo::Now, FetchRelativeTo::Trigger}),
      allowedFetchDataTypes("Allowed FetchDataType", {FetchDataType::Int8, FetchDataType::Int16,
                                                      FetchDataType::Int32, FetchDataType::Scaled}),
      allowedTriggerModifiers("Allowed TriggerModifiers",
                              {TriggerModifier::None, TriggerModifier::AutoTrigger}),
      allowedAcquisitionTypes("Allowed AcquisitionTypes", {AcquisitionType::Normal}),
      allowedCalSignals("Allowed CalSignals", {CalSignal::Default, CalSignal::Alternate}),
      defaultTriggerSlope("Default Trigger Slope", TriggerSlope::Positive),
      maximumAllowableDecimation("Maximum Allowable Decimation", 65535),
      autoTriggerLongWaitTime("Auto Trigger Long Wait Time (seconds)", 1.0),
      autoTriggerShortWaitTime("Auto Trigger Short Wait Time (seconds)", 0.15),
      numberOfPipelinedStages("Number of Piplelined Stages", 0u),
      syncPulseTerminal("Sync Pulse Pulse Terminal", "ExportedSyncPulse"),
      startTriggerEventInTopography("Start Trigger Event In Topography", "ExportedStartTrigger"),
      referenceTriggerEventInTopography("Reference Trigger Event In Topography",
                                        "ExportedReferenceTrigger"),
      pipelineDelay("Pipeline delay", 0.0) {}

}  // namespace vusdo
