// Reads an attribute's value for an export, one getter per IVI value type.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

class GetAttributeHelperInterface {
  public:
    virtual ~GetAttributeHelperInterface() = default;
    virtual void getAttributeViInt32(miivi::IviWrapperInterface& wrapper, const char* channel,
                                     ViAttr attributeId, ViInt32* value) = 0;
    virtual void getAttributeViInt64(miivi::IviWrapperInterface& wrapper, const char* channel,
                                     ViAttr attributeId, ViInt64* value) = 0;
    virtual void getAttributeViReal64(miivi::IviWrapperInterface& wrapper, const char* channel,
                                      ViAttr attributeId, ViReal64* value) = 0;
    virtual void getAttributeViString(miivi::IviWrapperInterface& wrapper, const char* channel,
                                      ViAttr attributeId, std::string& value) = 0;
    virtual void getAttributeViAddr(miivi::IviWrapperInterface& wrapper, const char* channel,
                                    ViAttr attributeId, ViAddr* value) = 0;
    virtual void getAttributeViSession(miivi::IviWrapperInterface& wrapper, const char* channel,
                                       ViAttr attributeId, ViSession* value) = 0;
    virtual void getAttributeViBoolean(miivi::IviWrapperInterface& wrapper, const char* channel,
                                       ViAttr attributeId, ViBoolean* value) = 0;
};

}  // namespace impexp
