// The driver's way to the device's attribute values: typed reads, writes and
// resets by (channel, attribute identifier), each answering an IVI status
// with the session's error information set. The IVI attribute callbacks find
// the session's handler in a hidden attribute and call it.
#pragma once

#include <cstdint>

#include "ivi.h"

namespace vuscopecommon {

// Hands a string value read for the engine back to it (vi, attribute, text).
using SetStringValueCallback = ViStatus (*)(ViSession vi, ViAttr attribute, ViConstString value);

class AttributeHandlerInterface {
  public:
    virtual ViStatus setAttributeViBoolean(const char* channel, int32_t id, ViBoolean value) = 0;
    virtual ViStatus getAttributeViBoolean(const char* channel, int32_t id, ViBoolean* out) = 0;
    virtual ViStatus setAttributeViInt32(const char* channel, int32_t id, int32_t value) = 0;
    virtual ViStatus getAttributeViInt32(const char* channel, int32_t id, int32_t* out) = 0;
    virtual ViStatus setAttributeViInt64(const char* channel, int32_t id, int64_t value) = 0;
    virtual ViStatus getAttributeViInt64(const char* channel, int32_t id, int64_t* out) = 0;
    virtual ViStatus setAttributeViReal64(const char* channel, int32_t id, double value) = 0;
    virtual ViStatus getAttributeViReal64(const char* channel, int32_t id, double* out) = 0;
    // value is text in the locale's multibyte encoding.
    virtual ViStatus setAttributeViString(const char* channel, int32_t id, const char* value) = 0;
    // Delivers the value through callback.
    virtual ViStatus getAttributeViString(const char* channel, int32_t id,
                                          SetStringValueCallback callback) = 0;
    virtual ViStatus getAttributeOtherType(const char* channel, int32_t id, void* out) = 0;
    virtual ViStatus resetAttribute(const char* channel, int32_t id) = 0;
    virtual ViStatus getAttributeWithOptionsViInt32(const char* channel, int32_t id,
                                                    int32_t options, int32_t* out) = 0;
    virtual ViStatus getAttributeWithOptionsViInt64(const char* channel, int32_t id,
                                                    int32_t options, int64_t* out) = 0;
    virtual ViStatus getAttributeWithOptionsViReal64(const char* channel, int32_t id,
                                                     int32_t options, double* out) = 0;
    // Options 0: the value goes to callback only. Other options: the value
    // goes to buffer by the IVI buffer rule (the needed size returned when
    // it does not fit).
    virtual ViStatus getAttributeWithOptionsViString(const char* channel, int32_t id,
                                                     int32_t options, int32_t bufferSize,
                                                     char* buffer,
                                                     SetStringValueCallback callback) = 0;
    virtual ViStatus getAttributeWithOptionsViBoolean(const char* channel, int32_t id,
                                                      int32_t options, ViBoolean* out) = 0;
    virtual ~AttributeHandlerInterface() = default;

  protected:
    AttributeHandlerInterface() = default;
    AttributeHandlerInterface(const AttributeHandlerInterface&) = default;
    AttributeHandlerInterface& operator=(const AttributeHandlerInterface&) = default;
};

}  // namespace vuscopecommon
