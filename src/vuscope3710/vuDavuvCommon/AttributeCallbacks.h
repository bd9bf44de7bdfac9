// The IVI engine's road to the device: the read, write and reset callbacks of
// the driver's attributes find the session's attribute handler (the bridge)
// in a hidden attribute and forward to it; the get-with-options functions read
// through the engine (options 0) or straight from the device.
#pragma once

#include "ivi.h"
#include "vuDavuvCommon/AttributeHandlerInterface.h"

namespace vuscopecommon {

// The hidden attribute that holds the session's attribute handler.
inline constexpr ViAttr kAttributeHandlerAttribute = 1100139;

// The session's handler. A negative engine status is returned with *handler
// unchanged; a null handler records 0xBFFA4001 and returns it.
ViStatus getAttributeHandler(ViSession vi, AttributeHandlerInterface** handler);

// Engine callbacks: the handler's typed operation; a warning becomes 0.
ViStatus readAttributeCallbackViBoolean(ViSession vi, ViSession io, ViConstString channelName,
                                        ViAttr attributeId, ViBoolean* value);
ViStatus writeAttributeCallbackViBoolean(ViSession vi, ViSession io, ViConstString channelName,
                                         ViAttr attributeId, ViBoolean value);
ViStatus readAttributeCallbackViInt32(ViSession vi, ViSession io, ViConstString channelName,
                                      ViAttr attributeId, ViInt32* value);
ViStatus writeAttributeCallbackViInt32(ViSession vi, ViSession io, ViConstString channelName,
                                       ViAttr attributeId, ViInt32 value);
ViStatus readAttributeCallbackViInt64(ViSession vi, ViSession io, ViConstString channelName,
                                      ViAttr attributeId, ViInt64* value);
ViStatus writeAttributeCallbackViInt64(ViSession vi, ViSession io, ViConstString channelName,
                                       ViAttr attributeId, ViInt64 value);
ViStatus readAttributeCallbackViReal64(ViSession vi, ViSession io, ViConstString channelName,
                                       ViAttr attributeId, ViReal64* value);
ViStatus writeAttributeCallbackViReal64(ViSession vi, ViSession io, ViConstString channelName,
                                        ViAttr attributeId, ViReal64 value);
// The value reaches the engine through Ivi_SetValInStringCallback; the
// cache value is not used.
ViStatus readAttributeCallbackViString(ViSession vi, ViSession io, ViConstString channelName,
                                       ViAttr attributeId, ViConstString cacheValue);
ViStatus writeAttributeCallbackViString(ViSession vi, ViSession io, ViConstString channelName,
                                        ViAttr attributeId, ViConstString value);
// The reset callback of the attribute objects.
ViStatus resetAttributeCallback(ViSession vi, const char* channelName, ViAttr attributeId);

// Options 0: the engine's read as a direct user call (option 1). Other
// options: the handler's read with them, whose warning is returned.
ViStatus getAttributeWithOptionsViInt32(ViSession vi, ViConstString channelName,
                                        ViAttr attributeId, ViInt32 options, ViInt32* value);
ViStatus getAttributeWithOptionsViInt64(ViSession vi, ViConstString channelName,
                                        ViAttr attributeId, ViInt32 options, ViInt64* value);
ViStatus getAttributeWithOptionsViReal64(ViSession vi, ViConstString channelName,
                                         ViAttr attributeId, ViInt32 options, ViReal64* value);
ViStatus getDeviceAttributeWithOptionsViReal64(ViSession vi, ViConstString channelName,
                                               ViAttr attributeId, ViInt32 options,
                                               ViReal64* value);
ViStatus getAttributeWithOptionsViBoolean(ViSession vi, ViConstString channelName,
                                          ViAttr attributeId, ViInt32 options, ViBoolean* value);
// Other options: the text by the IVI buffer rule (the needed size returned
// when it does not fit).
ViStatus getAttributeWithOptionsViString(ViSession vi, ViConstString channelName,
                                         ViAttr attributeId, ViInt32 options, ViInt32 bufferSize,
                                         ViChar buffer[]);
// Always the engine's read (option 1), whatever the options.
ViStatus getAttributeWithOptionsViSession(ViSession vi, ViConstString channelName,
                                          ViAttr attributeId, ViInt32 options, ViSession* value);

}  // namespace vuscopecommon

namespace vuscopesdi {

// Adds the hidden handler attribute (flags 0x18) and sets it to handler
// without marking it as set by the user. The first error, else 0.
ViStatus addAttributeHandlerAttribute(ViSession vi,
                                      vuscopecommon::AttributeHandlerInterface* handler);

}  // namespace vuscopesdi
