// Reads attributes' desired values (the values last asked for, before
// coercion) through the driver library's exported getters with option 1. The
// library is loaded by file name and each getter looked up once per process
// (DriverGetter), and once per helper for its own reads; a failed load or
// look-up fails each read that needs it.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <type_traits>

#include "impexp/importexport/GetAttributeHelperInterface.h"
#include "impexp/importexport/IviTypesWithoutString.h"

namespace impexp {

// The slot of the getter of T among a helper's getters (the text's is the
// last).
template <typename T>
constexpr size_t desiredGetterSlot() {
    size_t slot = 0, index = 0;
#define IMPEXP_SLOT_OF(type, line)             \
    if (std::is_same_v<T, type>) slot = index; \
    ++index;
    IMPEXP_NUMERIC_READS(IMPEXP_SLOT_OF)
#undef IMPEXP_SLOT_OF
    return std::is_same_v<T, std::string> ? index : slot;
}

class GetDesiredAttributeHelper : public GetAttributeHelperInterface {
  public:
    // The getters looked up are functionPrefix + "GetAttributeWithOptionsVi<Type>".
    GetDesiredAttributeHelper(const char* libraryName, const char* functionPrefix)
        : libraryName_(libraryName), functionPrefix_(functionPrefix) {}

#define IMPEXP_DECLARE_NUMERIC_READ(type, line)                                        \
    void getAttribute##type(miivi::IviWrapperInterface& wrapper, const char* channel, \
                            ViAttr attributeId, type* value) override;
    // The ViAddr read always fails (-52005): the driver exports no such getter.
    IMPEXP_NUMERIC_READS(IMPEXP_DECLARE_NUMERIC_READ)
#undef IMPEXP_DECLARE_NUMERIC_READ
    void getAttributeViString(miivi::IviWrapperInterface& wrapper, const char* channel,
                              ViAttr attributeId, std::string& value) override;

  private:
    // The getter of slot, named by typeName ("ViInt32" ...): looked up at
    // the first read, then kept.
    DriverGetter getter(size_t slot, const char* typeName);

    template <typename T>
    void readNumeric(const char* typeName, uint32_t line, miivi::IviWrapperInterface& wrapper,
                     const char* channel, ViAttr attributeId, T* value);

    std::string libraryName_;
    std::string functionPrefix_;
    std::array<std::atomic<void*>, desiredGetterSlot<std::string>() + 1> getters_{};
};

}  // namespace impexp
