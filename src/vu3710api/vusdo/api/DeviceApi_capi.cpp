// The exported device functions: each refuses a call made from a fork
// handler while the library is held for the fork, before the gate and any
// lock, passes the library's fork gate for its whole duration (ForkOrder.h)
// and runs one frame of vusdo/api/DeviceFrame around one session operation.
#include <string>

#include "support/vuapal/ForkGate.h"
#include "vu3710API.h"
#include "vusdo/api/DeviceFrame.h"
#include "vusdo/api/ForkRefusal.h"
#include "vusdo/api/TypedAttributeAccess.h"
#include "vusdo/hardware/SimulatedDevice.h"

namespace {

using nVUAPAL000::ForkGatePass;
using vusdo::calledFromForkHandler;
using vusdo::DavuvSession;
using vusdo::refusedInFork;
using vusdo::requirePointer;
using vusdo::runSessionFrame;

// Bundles the arguments of a real open so that they pass through the single const void* of
// runOpenFrame. It keeps the caller's pointers without copying the text, which is enough because
// the frame runs its callback before the export returns.
struct RealOpen {
    const char* ioResourceDescriptor;
    const char* resourceName;
    const char* deviceName;
    const char* bitfilePath;
    bool forceBitfileDownload;
    int32_t productCode;
    int32_t callerSession;
};

// The same kind of bundle for a simulated open, which takes no device name, bitfile path or
// download flag.
struct SimulatedOpen {
    const char* ioResourceDescriptor;
    const char* resourceName;
    int32_t productCode;
    int32_t callerSession;
};

// Gives a null optional string as "", so that the code behind it gets a readable pointer. The
// opens leave resourceName out of this on purpose: a null there must reach runOpenFrame as null to
// be refused.
const char* orEmpty(const char* text) { return text != nullptr ? text : ""; }

// Reads the attribute as T, the type that selects the access template, and stores it as C, the
// type in the export's signature. The read goes into a local first, so a read that throws leaves
// the caller's *value as it was. The channel is passed on unchanged, null included.
template <typename T, typename C>
int32_t readAttribute(unsigned long handle, const char* channel, int32_t id, int32_t options,
                      C* value, vuStatus* status) {
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // Checked inside the operation, after the frame has looked up the handle: a call with both
        // an unknown handle and a null value reports the handle.
        requirePointer(value, "value", __LINE__);
        T read{};
        vusdo::getAttributeValue<T>(session, id, channel, options, read);
        *value = static_cast<C>(read);
    });
}

// The write counterpart of readAttribute. Capturing value by reference is enough, since the frame
// runs the operation before it returns.
template <typename T>
int32_t writeAttribute(unsigned long handle, const char* channel, int32_t id, const T& value,
                       vuStatus* status) {
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        vusdo::setAttributeValue<T>(session, id, channel, value);
    });
}

// Runs a session member that takes no arguments. The member's own int32_t is dropped here; the
// returned code comes from the session's call status, or from the exception the member throws.
int32_t invoke(unsigned long handle, int32_t (DavuvSession::*member)(), vuStatus* status) {
    return runSessionFrame(handle, status, [&](DavuvSession& session) { (session.*member)(); });
}

}  // namespace

extern "C" {

// Opens a session on a device and gives its handle. Once the frame has accepted the handle pointer
// it stores 0 there, so an open that fails later leaves 0. A call refused for the fork, or made
// with an error already in status, returns before that and leaves *handle unchanged.
VU_EXPORT int32_t vu3710API_OpenSession(const char* ioResourceDescriptor, const char* resourceName,
                                        const char* deviceName, const char* bitfilePath,
                                        bool forceBitfileDownload, int32_t productCode,
                                        unsigned long* handle, int32_t callerSession,
                                        vuStatus* status) {
    // Must stay ahead of the pass below: this order lets a call from a fork handler return instead
    // of entering the gate.
    if (calledFromForkHandler()) return refusedInFork(status);
    // Needs a name, because an unnamed temporary would end the pass at its own semicolon. Declared
    // before the frame runs, it outlives the frame's locks and session references, which are thus
    // released inside the gate.
    const ForkGatePass inside;
    const RealOpen arguments{orEmpty(ioResourceDescriptor), resourceName, orEmpty(deviceName),
                             orEmpty(bitfilePath), forceBitfileDownload, productCode,
                             callerSession};
    // resourceName goes in twice: in the bundle for the open itself, and as the last argument,
    // which the frame checks for null and for a session already open before it runs the callback.
    return vusdo::runOpenFrame(
        handle, status,
        [](vu3710API::UmbraSession*& session, const void* raw) {
            // The lambda may capture nothing, because the frame takes a plain function pointer.
            // The void pointer carries no type, so this cast must name the type of the object
            // whose address is passed below.
            const auto& a = *static_cast<const RealOpen*>(raw);
            vu3710API::openUmbraSession(session, a.ioResourceDescriptor, a.resourceName,
                                        a.deviceName, a.bitfilePath, a.forceBitfileDownload,
                                        a.productCode, a.callerSession);
        },
        &arguments, resourceName);
}

// Opens a simulated session through the same frame and session manager as a real one. Its handle
// therefore works with the other exports, and its resource name passes the same check for a
// session already open.
VU_EXPORT int32_t vu3710API_OpenSimulatedSession(const char* ioResourceDescriptor,
                                                 const char* resourceName, int32_t productCode,
                                                 unsigned long* handle, int32_t callerSession,
                                                 vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    const SimulatedOpen arguments{orEmpty(ioResourceDescriptor), resourceName, productCode,
                                  callerSession};
    return vusdo::runOpenFrame(
        handle, status,
        [](vu3710API::UmbraSession*& session, const void* raw) {
            const auto& a = *static_cast<const SimulatedOpen*>(raw);
            vu3710API::openSimulatedUmbraSession(session, a.ioResourceDescriptor, a.resourceName,
                                                 a.productCode, a.callerSession);
        },
        &arguments, resourceName);
}

// The answer holds only for the moment of the check, since the manager's mutex is released before
// the return. An open made afterwards repeats the check and can still be refused.
VU_EXPORT int32_t vu3710API_CheckResourceNotOpen(const char* resourceName, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return vusdo::runOpenCheckFrame(resourceName, status);
}

// Can block: the frame waits for calls still using the session on other threads before it lets go
// of it.
VU_EXPORT int32_t vu3710API_CloseSession(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return vusdo::runCloseFrame(handle, status);
}

// The return value has two meanings. With a null buffer, a size of 0 or a buffer too small, it is
// the size needed, terminating null included; otherwise it is the status code. A caller can ask
// for the size with a null buffer first, then call again with a buffer of that size.
VU_EXPORT int32_t vu3710API_GetAttributeWithOptionsString(unsigned long handle,
                                                          const char* channel, int32_t id,
                                                          int32_t options, char* buffer,
                                                          unsigned long size, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return vusdo::runStringReadFrame(handle, channel, id, options, buffer, size, status);
}

// The same read with options 0, and the same double meaning of the return value.
VU_EXPORT int32_t vu3710API_GetAttributeString(unsigned long handle, const char* channel,
                                               int32_t id, char* buffer, unsigned long size,
                                               vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return vusdo::runStringReadFrame(handle, channel, id, 0, buffer, size, status);
}

VU_EXPORT int32_t vu3710API_SetAttributeString(unsigned long handle, const char* channel,
                                               int32_t id, const char* value, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // Has to come before the std::string is built, because building one from a null pointer is
        // undefined behaviour.
        requirePointer(value, "value", __LINE__);
        vusdo::setAttributeValue<std::string>(session, id, channel, std::string(value));
    });
}

// Defines three exports for one type: a read with options, a read with options 0 and a write.
// CType is the type in the C signature and T the one the attribute templates are instantiated
// with. Each body repeats the fork check and the gate pass in the order the handwritten exports
// use, so a change to that order has to be made here too.
#define VU_TYPED_ATTRIBUTE_EXPORTS(Name, CType, T)                                                 \
    VU_EXPORT int32_t vu3710API_GetAttributeWithOptions##Name(                                     \
        unsigned long handle, const char* channel, int32_t id, int32_t options, CType* value,      \
        vuStatus* status) {                                                                        \
        if (calledFromForkHandler()) return refusedInFork(status);                                 \
        const ForkGatePass inside;                                                                 \
        return readAttribute<T>(handle, channel, id, options, value, status);                      \
    }                                                                                              \
    VU_EXPORT int32_t vu3710API_GetAttribute##Name(unsigned long handle, const char* channel,      \
                                                   int32_t id, CType* value, vuStatus* status) {   \
        if (calledFromForkHandler()) return refusedInFork(status);                                 \
        const ForkGatePass inside;                                                                 \
        return readAttribute<T>(handle, channel, id, 0, value, status);                            \
    }                                                                                              \
    VU_EXPORT int32_t vu3710API_SetAttribute##Name(unsigned long handle, const char* channel,      \
                                                   int32_t id, CType value, vuStatus* status) {    \
        if (calledFromForkHandler()) return refusedInFork(status);                                 \
        const ForkGatePass inside;                                                                 \
        return writeAttribute<T>(handle, channel, id, static_cast<T>(value), status);              \
    }

// This line, for example, defines vu3710API_GetAttributeWithOptionsBoolean,
// vu3710API_GetAttributeBoolean and vu3710API_SetAttributeBoolean.
VU_TYPED_ATTRIBUTE_EXPORTS(Boolean, bool, bool)
VU_TYPED_ATTRIBUTE_EXPORTS(Double, double, double)
VU_TYPED_ATTRIBUTE_EXPORTS(Int64, int64_t, long)
VU_TYPED_ATTRIBUTE_EXPORTS(Int32, int32_t, int)
#undef VU_TYPED_ATTRIBUTE_EXPORTS

VU_EXPORT int32_t vu3710API_GetAttributeUIntPtr(unsigned long handle, const char* channel,
                                                int32_t id, uintptr_t* value, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    // Attributes of this kind are accessed as unsigned long. There is no export with options for
    // them, so options is 0 here.
    return readAttribute<unsigned long>(handle, channel, id, 0, value, status);
}

VU_EXPORT int32_t vu3710API_SetAttributeUIntPtr(unsigned long handle, const char* channel,
                                                int32_t id, uintptr_t value, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return writeAttribute<unsigned long>(handle, channel, id, value, status);
}

VU_EXPORT int32_t vu3710API_ResetAttribute(unsigned long handle, const char* channel, int32_t id,
                                           vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        int32_t identifier = id;
        // A null channel becomes "" here, whereas the attribute reads and writes hand it on as
        // null.
        session.resetAttribute(identifier, orEmpty(channel));
    });
}

VU_EXPORT int32_t vu3710API_GetSessionState(unsigned long handle, int32_t* state,
                                            vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // Checked first, because the next line dereferences the pointer to pass the caller's
        // variable.
        requirePointer(state, "state", __LINE__);
        session.getState(*state);
    });
}

// When the commit throws and the hardware is left unconfigured, runSessionFrame uncommits the
// session, so that the next commit writes every setting again.
VU_EXPORT int32_t vu3710API_Commit(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return invoke(handle, &DavuvSession::commit, status);
}

VU_EXPORT int32_t vu3710API_Uncommit(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return invoke(handle, &DavuvSession::uncommit, status);
}

VU_EXPORT int32_t vu3710API_Initiate(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return invoke(handle, &DavuvSession::initiate, status);
}

// An error already in status makes the frame return at once, without aborting. A caller that
// aborts to clean up after a failure must therefore pass a cleared status or null.
VU_EXPORT int32_t vu3710API_Abort(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return invoke(handle, &DavuvSession::abort, status);
}

VU_EXPORT int32_t vu3710API_Fetch(unsigned long handle, void* const* buffers,
                                  vu3710API_WaveformInfo* const* infos, double timeout,
                                  vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // Only the two arrays are checked here; the pointers inside them go to the session as they
        // are.
        requirePointer(buffers, "buffers", __LINE__);
        requirePointer(infos, "infos", __LINE__);
        // The cast converts nothing: the public struct and vusdo::WaveformInfo must keep the same
        // layout, so a field changed in one has to be changed in the other.
        session.fetch(buffers, reinterpret_cast<vusdo::WaveformInfo* const*>(infos), timeout);
    });
}

VU_EXPORT int32_t vu3710API_SendSoftwareTriggerEdge(unsigned long handle, int32_t trigger,
                                                    vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // The C signature is signed and the session's parameter unsigned, so a negative number
        // arrives as a large one: -1 becomes 4294967295.
        session.sendSoftwareTriggerEdge(static_cast<uint32_t>(trigger));
    });
}

VU_EXPORT int32_t vu3710API_WriteCableSenseSignalEnable(unsigned long handle, bool enable,
                                                        vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        session.setCableSenseSignalEnable(enable);
    });
}

VU_EXPORT int32_t vu3710API_GetStartTimestampInformation(unsigned long handle, int32_t* out0,
                                                         int32_t* out1, int32_t* out2,
                                                         int32_t* out3, double* out4,
                                                         vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // All five are checked before the session is asked, so one null pointer leaves the other
        // outputs unwritten. The error names the first null in order: with out1 and out3 null it
        // is out1.
        requirePointer(out0, "out0", __LINE__);
        requirePointer(out1, "out1", __LINE__);
        requirePointer(out2, "out2", __LINE__);
        requirePointer(out3, "out3", __LINE__);
        requirePointer(out4, "out4", __LINE__);
        session.getStartTimestampInformation(out0, out1, out2, out3, out4);
    });
}

VU_EXPORT int32_t vu3710API_ReleaseAllRoutes(unsigned long handle, vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status,
                           [&](DavuvSession& session) { session.releaseAllRoutes(); });
}

VU_EXPORT int32_t vu3710API_RestartSimulatedRandom(unsigned long handle, uint32_t seed,
                                                   vuStatus* status) {
    if (calledFromForkHandler()) return refusedInFork(status);
    const ForkGatePass inside;
    return runSessionFrame(handle, status, [&](DavuvSession& session) {
        // The pointer form of dynamic_cast gives null instead of throwing, so a session whose
        // hardware is not simulated gets the not-supported error.
        auto* simulated = dynamic_cast<vusdo::SimulatedDevice*>(&session.hardware());
        if (simulated == nullptr) vusdo::raiseApiError(vucodes::kNotSupported, __LINE__);
        simulated->restartRandom(seed);
    });
}

// Works outside the session frame, so a failed lookup here records no new error over the one being
// read. A handle of 0 or an unknown one reads the global store.
VU_EXPORT unsigned long vu3710API_getLastErrorJSON(unsigned long handle, char* buffer,
                                                   unsigned long size) {
    // No status to carry the refusal: nothing is copied, as for a store that
    // cannot be read.
    if (calledFromForkHandler()) return 0;
    const ForkGatePass inside;
    return vusdo::copyLastErrorJson(handle, buffer, size);
}

// A handle of 0 clears the global store. An unknown handle clears nothing, unlike the read above,
// which falls back to the global store.
VU_EXPORT void vu3710API_clearLastError(unsigned long handle) {
    if (calledFromForkHandler()) return;  // nothing cleared
    const ForkGatePass inside;
    vusdo::clearLastError(handle);
}

}  // extern "C"
