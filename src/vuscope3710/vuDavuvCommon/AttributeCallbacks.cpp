/*
 * Connects the engine's attribute callbacks to the AttributeHandlerInterface object whose address
 * is kept in the session. addAttributeHandlerAttribute must have stored that address first; after
 * that each call fetches it anew through getAttributeHandler. Engine callbacks run through
 * forward, which reports errors only, while reads with options run through readFromDevice, which
 * keeps warnings. Two macros produce the versions for each value type, and the string versions are
 * written out because their arguments differ.
 */
#include "vuDavuvCommon/AttributeCallbacks.h"

#include "vuDavuvCommon/DriverStatusCodes.h"
#include "vuDavuvCommon/SessionObjects.h"

namespace vuscopecommon {

namespace {

// Engine callback: the handler's operation; warnings become 0.
template <typename Operation>
ViStatus forward(ViSession vi, Operation&& operation) {
    AttributeHandlerInterface* handler = nullptr;
    const ViStatus found = getAttributeHandler(vi, &handler);
    if (found < 0) return found;
    const ViStatus result = operation(*handler);
    // The warning of the lookup is dropped as well as that of the operation, so the engine sees
    // either an error or 0.
    return result < 0 ? result : 0;
}

// Get with options other than 0: the handler's read; its error, else the
// warning of the lookup, else its result.
template <typename Operation>
ViStatus readFromDevice(ViSession vi, Operation&& operation) {
    AttributeHandlerInterface* handler = nullptr;
    const ViStatus found = getAttributeHandler(vi, &handler);
    if (found < 0) return found;
    const ViStatus result = operation(*handler);
    if (result < 0) return result;
    // When both calls give a warning, the one from the lookup wins; a positive result of the read
    // comes through only when the lookup gave 0.
    return found != 0 ? found : result;
}

}  // namespace

// Gives the handler stored for vi, or an error. A warning of the session read is passed on, so
// callers must test for values below 0 and not for values other than 0.
ViStatus getAttributeHandler(ViSession vi, AttributeHandlerInterface** handler) {
    ViAddr address = VI_NULL;
    const ViStatus read = readSessionObject(vi, VI_NULL, SessionObject::AttributeHandler, address);
    if (read < 0) return read;
    *handler = static_cast<AttributeHandlerInterface*>(address);
    // The read can succeed while no address has been stored. This becomes an error with error
    // information, so callers may use the handler without a null check of their own.
    if (address == VI_NULL) {
        Ivi_SetErrorInfo(vi, VI_FALSE, kInternalError, 0, VI_NULL);
        return kInternalError;
    }
    return read;
}

// Makes the read and write callback for one type. Type forms the callback's name and value type,
// Name picks the handler method. The second session parameter is part of the callback signature
// and is not used. The handler takes identifiers as int32_t, hence the cast.
#define VU_ATTRIBUTE_CALLBACKS(Type, Name)                                                       \
    ViStatus readAttributeCallback##Type(ViSession vi, ViSession, ViConstString channelName,     \
                                         ViAttr attributeId, Type* value) {                      \
        return forward(vi, [&](AttributeHandlerInterface& handler) {                             \
            return handler.getAttribute##Name(channelName, static_cast<int32_t>(attributeId),     \
                                              value);                                            \
        });                                                                                      \
    }                                                                                            \
    ViStatus writeAttributeCallback##Type(ViSession vi, ViSession, ViConstString channelName,    \
                                          ViAttr attributeId, Type value) {                      \
        return forward(vi, [&](AttributeHandlerInterface& handler) {                             \
            return handler.setAttribute##Name(channelName, static_cast<int32_t>(attributeId),     \
                                              value);                                            \
        });                                                                                      \
    }

VU_ATTRIBUTE_CALLBACKS(ViBoolean, ViBoolean)
VU_ATTRIBUTE_CALLBACKS(ViInt32, ViInt32)
VU_ATTRIBUTE_CALLBACKS(ViInt64, ViInt64)
VU_ATTRIBUTE_CALLBACKS(ViReal64, ViReal64)
#undef VU_ATTRIBUTE_CALLBACKS

ViStatus readAttributeCallbackViString(ViSession vi, ViSession, ViConstString channelName,
                                       ViAttr attributeId, ViConstString) {
    // Text is not returned through a value pointer: the handler receives
    // Ivi_SetValInStringCallback and delivers the string to the engine by calling it. The
    // callback's own last parameter is therefore unused.
    return forward(vi, [&](AttributeHandlerInterface& handler) {
        return handler.getAttributeViString(channelName, static_cast<int32_t>(attributeId),
                                            Ivi_SetValInStringCallback);
    });
}

ViStatus writeAttributeCallbackViString(ViSession vi, ViSession, ViConstString channelName,
                                        ViAttr attributeId, ViConstString value) {
    return forward(vi, [&](AttributeHandlerInterface& handler) {
        return handler.setAttributeViString(channelName, static_cast<int32_t>(attributeId), value);
    });
}

// Leaves the reset to the handler, and like the read and write callbacks turns its warnings into
// 0.
ViStatus resetAttributeCallback(ViSession vi, const char* channelName, ViAttr attributeId) {
    return forward(vi, [&](AttributeHandlerInterface& handler) {
        return handler.resetAttribute(channelName, static_cast<int32_t>(attributeId));
    });
}

// Options of 0 go to the engine's own get function, with 1 as its option argument. Other options
// skip the engine's get function and go to DeviceRead with the options unchanged.
#define VU_GET_WITH_OPTIONS(Type, DeviceRead)                                                    \
    ViStatus getAttributeWithOptions##Type(ViSession vi, ViConstString channelName,              \
                                           ViAttr attributeId, ViInt32 options, Type* value) {   \
        if (options == 0) return Ivi_GetAttribute##Type(vi, channelName, attributeId, 1, value); \
        return DeviceRead(vi, channelName, attributeId, options, value);                         \
    }

namespace {

// Shared body of the typed reads. read is a pointer to a handler member function, so the compiler
// checks that its value type matches T.
template <typename T, typename Read>
ViStatus deviceRead(ViSession vi, ViConstString channelName, ViAttr attributeId, ViInt32 options,
                    T* value, Read read) {
    return readFromDevice(vi, [&](AttributeHandlerInterface& handler) {
        return (handler.*read)(channelName, static_cast<int32_t>(attributeId), options, value);
    });
}

// This wrapper and its neighbours fix the member function for one type, which gives them the
// common signature that VU_GET_WITH_OPTIONS calls.
ViStatus deviceInt32(ViSession vi, ViConstString channel, ViAttr id, ViInt32 options,
                     ViInt32* value) {
    return deviceRead(vi, channel, id, options, value,
                      &AttributeHandlerInterface::getAttributeWithOptionsViInt32);
}
ViStatus deviceInt64(ViSession vi, ViConstString channel, ViAttr id, ViInt32 options,
                     ViInt64* value) {
    return deviceRead(vi, channel, id, options, value,
                      &AttributeHandlerInterface::getAttributeWithOptionsViInt64);
}
ViStatus deviceBoolean(ViSession vi, ViConstString channel, ViAttr id, ViInt32 options,
                       ViBoolean* value) {
    return deviceRead(vi, channel, id, options, value,
                      &AttributeHandlerInterface::getAttributeWithOptionsViBoolean);
}
// Sessions are read from the engine in either case: the options are ignored, and the call is the
// same one the macro makes for options of 0.
ViStatus engineSession(ViSession vi, ViConstString channel, ViAttr id, ViInt32,
                       ViSession* value) {
    return Ivi_GetAttributeViSession(vi, channel, id, 1, value);
}

}  // namespace

// Declared outside the unnamed namespace, so it can be called directly. Such a call goes to the
// handler even with options of 0, which getAttributeWithOptionsViReal64 would send to the engine.
ViStatus getDeviceAttributeWithOptionsViReal64(ViSession vi, ViConstString channelName,
                                               ViAttr attributeId, ViInt32 options,
                                               ViReal64* value) {
    return deviceRead(vi, channelName, attributeId, options, value,
                      &AttributeHandlerInterface::getAttributeWithOptionsViReal64);
}

VU_GET_WITH_OPTIONS(ViInt32, deviceInt32)
VU_GET_WITH_OPTIONS(ViInt64, deviceInt64)
VU_GET_WITH_OPTIONS(ViReal64, getDeviceAttributeWithOptionsViReal64)
VU_GET_WITH_OPTIONS(ViBoolean, deviceBoolean)
VU_GET_WITH_OPTIONS(ViSession, engineSession)
#undef VU_GET_WITH_OPTIONS

ViStatus getAttributeWithOptionsViString(ViSession vi, ViConstString channelName,
                                         ViAttr attributeId, ViInt32 options, ViInt32 bufferSize,
                                         ViChar buffer[]) {
    // Same choice as in the macro, written by hand because a string needs a buffer and its size
    // instead of a value pointer.
    if (options == 0) {
        return Ivi_GetAttributeViString(vi, channelName, attributeId, 1, bufferSize, buffer);
    }
    // A positive result of the handler reaches the caller only when the handler lookup itself gave
    // no warning, as readFromDevice puts that warning first.
    return readFromDevice(vi, [&](AttributeHandlerInterface& handler) {
        return handler.getAttributeWithOptionsViString(channelName,
                                                       static_cast<int32_t>(attributeId), options,
                                                       bufferSize, buffer, nullptr);
    });
}

}  // namespace vuscopecommon

namespace vuscopesdi {

// Makes the handler available to the callbacks of this session. Until it has succeeded,
// getAttributeHandler has no address to give, so it belongs before the first attribute access that
// needs the handler.
ViStatus addAttributeHandlerAttribute(ViSession vi,
                                      vuscopecommon::AttributeHandlerInterface* handler) {
    // The attribute is created with a null value and without callbacks, so the engine itself holds
    // the address.
    const ViStatus added = Ivi_AddAttributeViAddr(vi, vuscopecommon::kAttributeHandlerAttribute,
                                                  "VUSCOPE_ATTR_ATTRIBUTE_HANDLER_PTR", VI_NULL,
                                                  0x18, VI_NULL, VI_NULL);
    if (added < 0) return added;
    // The address can be written only after the attribute exists. The session keeps the bare
    // pointer, so the handler must stay alive as long as callbacks can run.
    const ViStatus set = vuscopecommon::writeSessionObject(
        vi, VI_NULL, vuscopecommon::SessionObject::AttributeHandler, 4, handler);
    // Warnings of both steps are dropped; the caller gets an error or 0.
    return set < 0 ? set : 0;
}

}  // namespace vuscopesdi
