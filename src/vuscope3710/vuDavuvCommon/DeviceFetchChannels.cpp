#include "vuDavuvCommon/DeviceFetchChannels.h"

#include <algorithm>
#include <cstdio>

#include "vuDavuvCommon/APIAttribute.h"
#include "vuDavuvCommon/ChannelNames.h"

namespace vuscopecommon {

ViStatus setDeviceFetchChannels(ViSession vi, std::span<const uint32_t> indices,
                                AttributeHandlerInterface& device) {
    StatusSequence sequence;
    ViInt32 count = 0;
    if (!sequence.add(Ivi_GetAttributeViInt32(vi, "", kChannelCountAttribute, 0, &count)))
        return sequence.result;
    for (ViInt32 i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        const bool marked =
            std::find(indices.begin(), indices.end(), static_cast<uint32_t>(i)) != indices.end();
        if (!sequence.add(device.setAttributeViBoolean(name, kDeviceFetchChannelAttribute,
                                                       marked ? VI_TRUE : VI_FALSE)))
            break;
    }
    return sequence.result;
}

}  // namespace vuscopecommon
