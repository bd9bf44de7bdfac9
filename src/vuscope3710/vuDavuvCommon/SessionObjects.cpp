// The remembered session pointers.
#include "vuDavuvCommon/SessionObjects.h"

#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

ViAttr attributeOf(SessionObject which) noexcept {
    switch (which) {
        case SessionObject::DriverObject:
            return kDriverObjectAttribute;
        case SessionObject::AttributeHandler:
            return kAttributeHandlerAttribute;
        case SessionObject::RemoteSessionManager:
            return kRemoteSessionManagerAttribute;
    }
    return kDriverObjectAttribute;
}

ViStatus readSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                           ViAddr& value) noexcept {
    SessionObjects* copy = heldSessionObjects(vi);
    if (copy != nullptr && copy->find(which, value)) return VI_SUCCESS;
    const ViStatus read = Ivi_GetAttributeViAddr(vi, channel, attributeOf(which), 0, &value);
    if (copy != nullptr && read == VI_SUCCESS) copy->remember(which, value);
    return read;
}

ViStatus writeSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                            ViInt32 flags, ViAddr value) noexcept {
    const ViStatus written = Ivi_SetAttributeViAddr(vi, channel, attributeOf(which), flags, value);
    forgetSessionObject(vi, which);
    return written;
}

}  // namespace vuscopecommon
