// Reads attributes' desired values (the values last asked for, before
// coercion) through the driver library's exported getters with option 1. The
// library is loaded by file name and each getter looked up once per process
// (DriverGetter); a failed load or look-up fails each read that needs it.
#pragma once

#include <string>

#include "impexp/importexport/GetAttributeHelperInterface.h"
#include "impexp/importexport/IviTypesWithoutString.h"

namespace impexp {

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
    template <typename T>
    void readNumeric(const char* typeName, uint32_t line, miivi::IviWrapperInterface& wrapper,
                     const char* channel, ViAttr attributeId, T* value);

    std::string libraryName_;
    std::string functionPrefix_;
};

}  // namespace impexp
