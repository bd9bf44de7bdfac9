// Attribute reads of the stand-in engine and the control functions that fill
// its tables.
#include <new>

#include "AttributeTable.h"
#include "ivi_standin.h"

#define IVI_EXPORT __attribute__((visibility("default")))

namespace ivistandin {

AttributeTable<ViInt32>& int32Attributes() {
    // Built on the first call, and the language makes that initialization safe when several
    // threads arrive at once.
    static AttributeTable<ViInt32> table;
    return table;
}

namespace {

// Tells an unknown session from an unknown attribute by two look-ups, each with its own lock. A
// clear between them therefore gives IVI_ERROR_INVALID_ATTRIBUTE. The output is written only on
// success.
template <typename Value>
ViStatus getAttribute(AttributeTable<Value>& table, ViSession vi, ViAttr attributeId,
                      Value* attributeValue) noexcept {
    if (attributeValue == nullptr) return IVI_ERROR_NULL_POINTER;
    try {
        if (!table.hasSession(vi)) return IVI_ERROR_INVALID_SESSION_HANDLE;
        const auto value = table.get(vi, attributeId);
        if (!value) return IVI_ERROR_INVALID_ATTRIBUTE;
        *attributeValue = *value;
        return VI_SUCCESS;
    } catch (...) {
        // Exceptions must end here, since the function is noexcept and its caller is a C
        // interface.
        return IVI_ERROR_BASE;
    }
}

}  // namespace

}  // namespace ivistandin

extern "C" {

// The channel name and option flags have no effect: every channel of a session reads the same
// value.
IVI_EXPORT ViStatus Ivi_GetAttributeViInt32(ViSession vi, ViConstString /*channelName*/,
                                            ViAttr attributeId, ViInt32 /*optionFlags*/,
                                            ViInt32* attributeValue) {
    return ivistandin::getAttribute(ivistandin::int32Attributes(), vi, attributeId, attributeValue);
}

// The first value set for a handle also makes that session known to reads. When memory runs out
// the value is silently not stored, as there is no status to return.
IVI_EXPORT void IviStandIn_SetAttributeViInt32(ViSession vi, ViAttr attributeId, ViInt32 value) {
    try {
        ivistandin::int32Attributes().set(vi, attributeId, value);
    } catch (const std::bad_alloc&) {
    }
}

// Drops the rows of all sessions, so later reads fail with IVI_ERROR_INVALID_SESSION_HANDLE until
// a value is set again.
IVI_EXPORT void IviStandIn_Reset(void) {
    ivistandin::int32Attributes().clear();
}

}  // extern "C"
