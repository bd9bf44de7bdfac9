// The driver object's vertical and channel setup: per-channel writes of
// enabling, probe attenuation, range, offset, coupling, input impedance and
// maximum input frequency.
#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/OperationSteps.h"
#include "vuDavuvCommon/RepCapMembers.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"
#include "vuscope3710Attributes.h"

namespace vuscopecommon {

// Each value goes through the driver object's own typed writes, which spread
// the list over its channels as a user's attribute write would.
ViStatus cvuDavuvBasicImpl::configureVertical(ViSession vi, ViConstString channelList,
                                              ViReal64 range, ViReal64 offset, ViInt32 coupling,
                                              ViReal64 probeAttenuation, ViBoolean enabled) {
    OperationSteps steps(vi, OperationSteps::Warnings::Drop);
    (void)(steps.add(setAttributeViBoolean(vi, channelList, VUSCOPE_ATTR_CHANNEL_ENABLED, enabled),
                     3160, 7) &&
           steps.add(setAttributeViReal64(vi, channelList, VUSCOPE_ATTR_PROBE_ATTENUATION,
                                          probeAttenuation),
                     3161, 6) &&
           steps.add(setAttributeViReal64(vi, channelList, VUSCOPE_ATTR_VERTICAL_RANGE, range),
                     3162, 3) &&
           steps.add(setAttributeViReal64(vi, channelList, VUSCOPE_ATTR_VERTICAL_OFFSET, offset),
                     3163, 4) &&
           steps.add(setAttributeViInt32(vi, channelList, VUSCOPE_ATTR_VERTICAL_COUPLING, coupling),
                     3164, 5));
    return steps.result();
}

ViStatus cvuDavuvBasicImpl::configureChannel(ViSession vi, ViConstString channelList,
                                             ViReal64 range, ViReal64 offset, ViInt32 coupling,
                                             ViReal64 probeAttenuation, ViBoolean enabled) {
    return configureVertical(vi, channelList, range, offset, coupling, probeAttenuation,
                             static_cast<ViBoolean>(enabled & 0xFFFF));
}

// Channel by channel, in the parser's order: impedance, then maximum frequency.
ViStatus cvuDavuvBasicImpl::configureChanCharacteristics(ViSession vi, ViConstString channelList,
                                                         ViReal64 inputImpedance,
                                                         ViReal64 maxInputFrequency) {
    MemberNames members;
    const ViStatus parsed = parseMembers(getChannelParser(), vi, channelList, members);
    if (parsed < 0) return parsed;
    if (members.names.empty()) return parsed;
    OperationSteps steps(vi, OperationSteps::Warnings::Drop);
    for (const vuhtl::String& name : members.names) {
        if (!steps.add(Ivi_SetAttributeViReal64(vi, name.c_str(), VUSCOPE_ATTR_INPUT_IMPEDANCE, 0,
                                                inputImpedance),
                       3158, 3) ||
            !steps.add(Ivi_SetAttributeViReal64(vi, name.c_str(), VUSCOPE_ATTR_MAX_INPUT_FREQUENCY,
                                                0, maxInputFrequency),
                       3159, 4)) {
            break;
        }
    }
    return steps.result();
}

}  // namespace vuscopecommon
