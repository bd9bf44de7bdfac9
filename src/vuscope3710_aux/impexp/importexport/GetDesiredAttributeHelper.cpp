/*
 * Reads attribute values by calling getters exported from the driver library, whose names are
 * composed from a prefix, a fixed stem and the IVI type name. Each read takes the session handle
 * from the wrapper, obtains the getter for its type from a per-helper slot, and calls it. Numeric
 * reads share one template, while text needs two calls, one for the size and one for the
 * characters.
 */
#include "impexp/importexport/GetDesiredAttributeHelper.h"

#include <vector>

#include "impexp/importexport/DriverGetter.h"
#include "impexp/importexport/IviTypesWithoutString.h"

namespace impexp {

namespace {
constexpr const char* kTextReadSource = "impexp/importexport/GetDesiredAttributeHelper";
constexpr uint32_t kTextReadLine = 78;
constexpr const char* kGetterStem = "GetAttributeWithOptions";
}  // namespace

DriverGetter GetDesiredAttributeHelper::getter(size_t slot, const char* typeName) {
    // The acquire load pairs with the release store below. Threads that both find the slot empty
    // may both look the getter up; each stores the address found for the same name.
    void* const known = getters_[slot].load(std::memory_order_acquire);
    if (known != nullptr) return DriverGetter(known);
    DriverGetter found(libraryName_, functionPrefix_ + kGetterStem + typeName);
    // A failed look-up is not stored, so the slot stays null and the next read asks DriverGetter
    // again.
    if (found.address() != nullptr) getters_[slot].store(found.address(), std::memory_order_release);
    return found;
}

// T selects the slot and typeName the exported name, so the two must name the same type: a slot
// filled under another type's name would later be called with the wrong signature. The macro below
// derives both from one token.
template <typename T>
void GetDesiredAttributeHelper::readNumeric(const char* typeName, uint32_t line,
                                            miivi::IviWrapperInterface& wrapper,
                                            const char* channel, ViAttr attributeId, T* value) {
    const ViSession vi = wrapper.getSession();
    readDesiredNumeric(getter(desiredGetterSlot<T>(), typeName), wrapper, vi, channel, attributeId, value,
                       line);
}

#define IMPEXP_DEFINE_NUMERIC_READ(type, line)                                               \
    void GetDesiredAttributeHelper::getAttribute##type(miivi::IviWrapperInterface& wrapper,    \
                                                       const char* channel, ViAttr attributeId, \
                                                       type* value) {                           \
        readNumeric(#type, line, wrapper, channel, attributeId, value);                         \
    }
IMPEXP_NUMERIC_READS(IMPEXP_DEFINE_NUMERIC_READ)
#undef IMPEXP_DEFINE_NUMERIC_READ

void GetDesiredAttributeHelper::getAttributeViString(miivi::IviWrapperInterface& wrapper,
                                                     const char* channel, ViAttr attributeId,
                                                     std::string& value) {
    using Getter = ViStatus (*)(ViSession, ViConstString, ViAttr, ViInt32, ViInt32, ViChar*);
    const ViSession vi = wrapper.getSession();
    const DriverGetter getter = this->getter(desiredGetterSlot<std::string>(), "ViString");
    // With size 0 and no buffer the getter returns the size of the text as a positive status; a
    // negative one is an error.
    const ViStatus size = getter.call<Getter>(vi, channel, attributeId, 1, 0, nullptr);
    if (size < 0) checkGetterResult(wrapper, size, kTextReadSource, kTextReadLine);
    if (size <= 0) {
        value.clear();
        return;
    }
    // The extra zero byte ends the text even if the getter fills all size bytes: a size of 6 gives
    // 7 bytes.
    std::vector<ViChar> buffer(static_cast<size_t>(size) + 1, '\0');
    const ViStatus status = getter.call<Getter>(vi, channel, attributeId, 1, size, buffer.data());
    checkGetterResult(wrapper, status, kTextReadSource, kTextReadLine);
    // Copies up to the first NUL, and only after the status was checked, so the size reported may
    // exceed the length of the result.
    value.assign(buffer.data());
}

}  // namespace impexp
