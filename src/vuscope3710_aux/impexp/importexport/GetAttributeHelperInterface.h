// Reads an attribute's value for an export, one getter per IVI value type.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace impexp {

// Fetches one attribute's value from a driver session for code that need not know how the value is
// obtained. The wrapper of the session comes with each call, so the interface itself ties no
// helper to a session. Text is returned in a std::string that the getter fills; the other types
// are written through a pointer.
class GetAttributeHelperInterface {
  public:
    virtual ~GetAttributeHelperInterface() = default;
// The type token is pasted into the method name and also types the pointer, so ViInt32 gives
// getAttributeViInt32 with a ViInt32* result.
#define IMPEXP_DECLARE_READ(type)                                                              \
    virtual void getAttribute##type(miivi::IviWrapperInterface& wrapper, const char* channel, \
                                    ViAttr attributeId, type* value) = 0;
    IMPEXP_DECLARE_READ(ViInt32)
    IMPEXP_DECLARE_READ(ViInt64)
    IMPEXP_DECLARE_READ(ViReal64)
#undef IMPEXP_DECLARE_READ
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
