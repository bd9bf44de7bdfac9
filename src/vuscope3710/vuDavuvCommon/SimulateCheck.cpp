#include "vuDavuvCommon/SimulateCheck.h"

#include "vuDavuvCommon/Elaborations.h"

namespace vuscopecommon {

namespace {

constexpr ViStatus kSimulationStateFixed = static_cast<ViStatus>(0xBFFA0062u);
constexpr int kSimulatedStaysSimulated = 3089;
constexpr int kRealStaysReal = 3090;

}  // namespace

ViStatus checkSimulateCallback(ViSession vi, ViConstString, ViAttr, ViBoolean value) {
    const bool simulating = Ivi_Simulating(vi) != VI_FALSE;
    if (simulating == (value != VI_FALSE)) return 0;
    vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, kSimulationStateFixed, 0,
                                         simulating ? kSimulatedStaysSimulated : kRealStaysReal);
    return kSimulationStateFixed;
}

}  // namespace vuscopecommon
