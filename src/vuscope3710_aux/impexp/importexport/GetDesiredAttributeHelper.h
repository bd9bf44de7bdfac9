// Reads attributes' desired values (the values last asked for, before
// coercion) through the driver library's exported getters with option 1. The
// library is loaded by file name for each read and closed after it; nothing
// is kept between reads.
#pragma once

#include <string>

#include "impexp/importexport/GetAttributeHelperInterface.h"

namespace impexp {

class GetDesiredAttributeHelper : public GetAttributeHelperInterface {
  public:
    // The getters looked up are functionPrefix + "GetAttributeWithOptionsVi<Type>".
    GetDesiredAttributeHelper(const char* libraryName, const char* functionPrefix)
        : libraryName_(libraryName), functionPrefix_(functionPrefix) {}

    void getAttributeViInt32(miivi::IviWrapperInterface& wrapper, const char* channel,
                             ViAttr attributeId, ViInt32* value) override;
    void getAttributeViInt64(miivi::IviWrapperInterface& wrapper, const char* channel,
                             ViAttr attributeId, ViInt64* value) override;
    void getAttributeViReal64(miivi::IviWrapperInterface& wrapper, const char* channel,
                              ViAttr attributeId, ViReal64* value) override;
    void getAttributeViString(miivi::IviWrapperInterface& wrapper, const char* channel,
                              ViAttr attributeId, std::string& value) override;
    // The driver exports no address getter: this always fails (-52005).
    void getAttributeViAddr(miivi::IviWrapperInterface& wrapper, const char* channel,
                            ViAttr attributeId, ViAddr* value) override;
    void getAttributeViSession(miivi::IviWrapperInterface& wrapper, const char* channel,
                               ViAttr attributeId, ViSession* value) override;
    void getAttributeViBoolean(miivi::IviWrapperInterface& wrapper, const char* channel,
                               ViAttr attributeId, ViBoolean* value) override;

  private:
    template <typename T>
    void readNumeric(const char* typeName, uint32_t line, miivi::IviWrapperInterface& wrapper,
                     const char* channel, ViAttr attributeId, T* value);

    std::string libraryName_;
    std::string functionPrefix_;
};

}  // namespace impexp
