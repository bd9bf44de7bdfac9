/*
 * Expands one forwarding write per entry of the type list, passing a std::string on as its C
 * pointer, and reads a string attribute in two wrapper calls: the first asks for the size, the
 * second fills a buffer of that size.
 */
#include "miivi/iviwrapper/TypedAttributeAccess.h"

#include <vector>

#include "miivi/iviwrapper/SessionLockGuard.h"

namespace miivi {

namespace {

// The engine's form of a value.
template <typename T>
const T& engineValue(const T& value) {
    return value;
}
const char* engineValue(const std::string& value) {
    return value.c_str();
}

}  // namespace

#define MIIVI_DEFINE_TYPED_WRITE(type, valueType)                                              \
    ViStatus setAttribute##type(IviWrapperInterface& wrapper, ViConstString channelName,      \
                                ViAttr attributeId, ViInt32 optionFlags,                      \
                                valueType const& value) {                                     \
        return wrapper.setAttribute##type(channelName, attributeId, optionFlags,              \
                                          engineValue(value), 0);                             \
    }
MIIVI_TYPED_WRITES(MIIVI_DEFINE_TYPED_WRITE)
#undef MIIVI_DEFINE_TYPED_WRITE

void getAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                          ViAttr attributeId, ViInt32 optionFlags, std::string& out) {
    // Spans both calls, so that no other thread taking the session lock can change the value
    // between them.
    const SessionLockGuard lock(wrapper);
    const ViStatus size =
        wrapper.getAttributeViString(channelName, attributeId, optionFlags, 0, nullptr, 0);
    if (size <= 0) {
        out.clear();
        return;
    }
    // One zeroed byte beyond the reported size keeps the text terminated even if the read fills
    // all of it: size 5 gives 6 bytes.
    std::vector<ViChar> buffer(static_cast<size_t>(size) + 1, '\0');
    wrapper.getAttributeViString(channelName, attributeId, optionFlags, size, buffer.data(), 0);
    out.assign(buffer.data());
}

}  // namespace miivi
