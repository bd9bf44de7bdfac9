// The check of the engine's simulate attribute: the simulation state chosen
// when the session opened cannot be changed afterwards.
#pragma once

#include "ivi.h"

namespace vuscopecommon {

// 0 when value is the session's simulation state; otherwise 0xBFFA0062 with
// the translated elaboration 3089 (a simulated session asked to stop
// simulating) or 3090 (a real session asked to simulate).
ViStatus checkSimulateCallback(ViSession vi, ViConstString channelName, ViAttr attributeId,
                               ViBoolean value);

}  // namespace vuscopecommon
