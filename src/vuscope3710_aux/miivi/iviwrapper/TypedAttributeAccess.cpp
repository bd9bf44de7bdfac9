#include "miivi/iviwrapper/TypedAttributeAccess.h"

#include <vector>

#include "miivi/iviwrapper/SessionLockGuard.h"

namespace miivi {

ViStatus setAttributeViInt32(IviWrapperInterface& wrapper, ViConstString channelName,
                             ViAttr attributeId, ViInt32 optionFlags, const ViInt32& value) {
    return wrapper.setAttributeViInt32(channelName, attributeId, optionFlags, value, 0);
}

ViStatus setAttributeViInt64(IviWrapperInterface& wrapper, ViConstString channelName,
                             ViAttr attributeId, ViInt32 optionFlags, const ViInt64& value) {
    return wrapper.setAttributeViInt64(channelName, attributeId, optionFlags, value, 0);
}

ViStatus setAttributeViReal64(IviWrapperInterface& wrapper, ViConstString channelName,
                              ViAttr attributeId, ViInt32 optionFlags, const ViReal64& value) {
    return wrapper.setAttributeViReal64(channelName, attributeId, optionFlags, value, 0);
}

ViStatus setAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                              ViAttr attributeId, ViInt32 optionFlags, const std::string& value) {
    return wrapper.setAttributeViString(channelName, attributeId, optionFlags, value.c_str(), 0);
}

ViStatus setAttributeViBoolean(IviWrapperInterface& wrapper, ViConstString channelName,
                               ViAttr attributeId, ViInt32 optionFlags, const ViBoolean& value) {
    return wrapper.setAttributeViBoolean(channelName, attributeId, optionFlags, value, 0);
}

ViStatus setAttributeViSession(IviWrapperInterface& wrapper, ViConstString channelName,
                               ViAttr attributeId, ViInt32 optionFlags, const ViSession& value) {
    return wrapper.setAttributeViSession(channelName, attributeId, optionFlags, value, 0);
}

ViStatus setAttributeViAddr(IviWrapperInterface& wrapper, ViConstString channelName,
                            ViAttr attributeId, ViInt32 optionFlags, const ViAddr& value) {
    return wrapper.setAttributeViAddr(channelName, attributeId, optionFlags, value, 0);
}

void getAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                          ViAttr attributeId, ViInt32 optionFlags, std::string& out) {
    const SessionLockGuard lock(wrapper);
    const ViStatus size =
        wrapper.getAttributeViString(channelName, attributeId, optionFlags, 0, nullptr, 0);
    if (size <= 0) {
        out.clear();
        return;
    }
    std::vector<ViChar> buffer(static_cast<size_t>(size) + 1, '\0');
    wrapper.getAttributeViString(channelName, attributeId, optionFlags, size, buffer.data(), 0);
    out.assign(buffer.data());
}

}  // namespace miivi
