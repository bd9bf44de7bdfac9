/*
 * Brings the device's per-channel fetch marks in line with a list of channel indices, writing
 * false as well as true so that marks from an earlier call do not linger.
 */
#include "vuDavuvCommon/DeviceFetchChannels.h"

#include <algorithm>
#include <charconv>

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
        // The decimal index, as "%d" prints it.
        char name[16];
        *std::to_chars(name, name + sizeof name - 1, i).ptr = '\0';
        // With four channels and indices {1, 3} the marks become false, true, false, true. An
        // index of 4 or more matches no channel and has no effect.
        const bool marked =
            std::find(indices.begin(), indices.end(), static_cast<uint32_t>(i)) != indices.end();
        if (!sequence.add(device.setAttributeViBoolean(name, kDeviceFetchChannelAttribute,
                                                       marked ? VI_TRUE : VI_FALSE)))
            break;
    }
    return sequence.result;
}

}  // namespace vuscopecommon
