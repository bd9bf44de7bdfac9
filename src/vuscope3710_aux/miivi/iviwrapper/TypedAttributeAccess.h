// Typed attribute writes and the whole-string read over the IVI engine wrapper;
// every failure throws.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

ViStatus setAttributeViInt32(IviWrapperInterface& wrapper, ViConstString channelName,
                             ViAttr attributeId, ViInt32 optionFlags, const ViInt32& value);
ViStatus setAttributeViInt64(IviWrapperInterface& wrapper, ViConstString channelName,
                             ViAttr attributeId, ViInt32 optionFlags, const ViInt64& value);
ViStatus setAttributeViReal64(IviWrapperInterface& wrapper, ViConstString channelName,
                              ViAttr attributeId, ViInt32 optionFlags, const ViReal64& value);
ViStatus setAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                              ViAttr attributeId, ViInt32 optionFlags, const std::string& value);
ViStatus setAttributeViBoolean(IviWrapperInterface& wrapper, ViConstString channelName,
                               ViAttr attributeId, ViInt32 optionFlags, const ViBoolean& value);
ViStatus setAttributeViSession(IviWrapperInterface& wrapper, ViConstString channelName,
                               ViAttr attributeId, ViInt32 optionFlags, const ViSession& value);
ViStatus setAttributeViAddr(IviWrapperInterface& wrapper, ViConstString channelName,
                            ViAttr attributeId, ViInt32 optionFlags, const ViAddr& value);

// The whole value of a string attribute, read under the session lock (size
// query, then the read). On failure out is left unchanged.
void getAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                          ViAttr attributeId, ViInt32 optionFlags, std::string& out);

}  // namespace miivi
