// The remembered session pointers.
#include "vuDavuvCommon/SessionObjects.h"

#include <atomic>

#include "vuDavuvCommon/AttributeCallbacks.h"
#include "vuDavuvCommon/RemoteSessionManager.h"
#include "vuDavuvCommon/SessionHelpers.h"
#include "vuDavuvCommon/SessionTurns.h"

namespace vuscopecommon {

namespace {

// The writes of the sessions' pointers so far.
std::atomic<uint64_t> sessionObjectWrites{0};

}  // namespace

ViAttr attributeOf(SessionObject which) noexcept {
    switch (which) {
        case SessionObject::DriverObject:
            return kDriverObjectAttribute;
        case SessionObject::AttributeHandler:
            return kAttributeHandlerAttribute;
        case SessionObject::RemoteSessionManager:
            return kRemoteSessionManagerAttribute;
    }
    // Reached only by a value outside the enumerators, which is treated as the driver object.
    return kDriverObjectAttribute;
}

ViStatus readSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                           ViAddr& value) noexcept {
    SessionObjects* copy = heldSessionObjects(vi);
    // Without the turn the thread may not touch the copy, so the engine is asked and nothing is
    // remembered.
    if (copy == nullptr) return Ivi_GetAttributeViAddr(vi, channel, attributeOf(which), 0, &value);
    // Loaded before the engine is asked: if a write were counted during the read, the value would
    // be stored under the old count and never match again.
    const uint64_t writes = sessionObjectWrites.load(std::memory_order_acquire);
    if (copy->find(which, writes, value)) return VI_SUCCESS;
    const ViStatus read = Ivi_GetAttributeViAddr(vi, channel, attributeOf(which), 0, &value);
    // A warning is returned with its value but not remembered, so the next call asks the engine
    // again.
    if (read == VI_SUCCESS) copy->remember(which, writes, value);
    return read;
}

ViStatus writeSessionObject(ViSession vi, ViConstString channel, SessionObject which,
                            ViInt32 flags, ViAddr value) noexcept {
    const ViStatus written = Ivi_SetAttributeViAddr(vi, channel, attributeOf(which), flags, value);
    // Counted even when the engine refuses the write, which costs only a new read. A value
    // remembered at count 4 misses once the count is 5, for every session and all three pointers.
    sessionObjectWrites.fetch_add(1, std::memory_order_release);
    return written;
}

}  // namespace vuscopecommon
