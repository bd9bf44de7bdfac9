// The channel enabling of the read operations and the recording of the
// fetch operations' refusals.
#include "vuDavuvCommon/FetchSteps.h"

#include "vuDavuv3710Attributes.h"
#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/Elaborations.h"
#include "vuDavuvCommon/RepCapMembers.h"
#include "vuDavuvCommon/cvuDavuvBasicImpl.h"

namespace vuscopecommon {

// Sets VUSCOPE_ATTR_CHANNEL_ENABLED to VI_TRUE on every channel of the list,
// in list order; a failing parse or write ends it.
ViStatus cvuDavuvBasicImpl::enableChannels(ViSession vi, ViConstString channelList) {
    tDavuvChannelParser* const parser = getChannelParser();
    const vuhtl::Vector<uint32_t>* indices = nullptr;
    StatusSequence sequence;
    if (!sequence.add(parseMemberIndices(parser, vi, channelList, indices))) return sequence.result;
    for (const uint32_t index : *indices) {
        if (!sequence.add(Ivi_SetAttributeViBoolean(vi, parser->nameOf(index),
                                                    VUSCOPE_ATTR_CHANNEL_ENABLED, 0, VI_TRUE)))
            break;
    }
    return sequence.result;
}

ViStatus refuseFetch(ViSession vi, ViStatus code, int message) {
    if (message == 0)
        Ivi_SetErrorInfo(vi, VI_FALSE, code, 0, VI_NULL);
    else
        vumxlDavuvElaborations::setErrorInfo(vi, VI_FALSE, code, 0, message);
    return code;
}

}  // namespace vuscopecommon
