/*
 * Refuses a write that would flip a session's simulation state, by comparing the requested value
 * with what the engine reports for the session.
 */
#include "vuDavuvCommon/SimulateCheck.h"

#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/DriverStatusCodes.h"

namespace vuscopecommon {

namespace {

constexpr int kSimulatedStaysSimulated = 3089;
constexpr int kRealStaysReal = 3090;

}  // namespace

ViStatus checkSimulateCallback(ViSession vi, ViConstString, ViAttr, ViBoolean value) {
    const bool simulating = Ivi_Simulating(vi) != VI_FALSE;
    // Both sides are reduced to bool first, so any nonzero ViBoolean counts as true.
    if (simulating == (value != VI_FALSE)) return 0;
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kSimulationStateFixed, 0,
                                         simulating ? kSimulatedStaysSimulated : kRealStaysReal);
    return kSimulationStateFixed;
}

}  // namespace vuscopecommon
