// Typed attribute writes and the whole-string read over the IVI engine wrapper;
// every failure throws.
#pragma once

#include <string>

#include "miivi/iviwrapper/IviWrapperInterface.h"

namespace miivi {

// X(IVI type name, value type as the caller holds it).
#define MIIVI_TYPED_WRITES(X)         \
    X(ViInt32, ViInt32)               \
    X(ViInt64, ViInt64)               \
    X(ViReal64, ViReal64)             \
    X(ViString, std::string)          \
    X(ViBoolean, ViBoolean)           \
    X(ViSession, ViSession)           \
    X(ViAddr, ViAddr)

// setAttributeViInt32 and its siblings: the wrapper's write of the same name
// with noThrow 0.
#define MIIVI_DECLARE_TYPED_WRITE(type, valueType)                                        \
    ViStatus setAttribute##type(IviWrapperInterface& wrapper, ViConstString channelName, \
                                ViAttr attributeId, ViInt32 optionFlags,                 \
                                valueType const& value);
MIIVI_TYPED_WRITES(MIIVI_DECLARE_TYPED_WRITE)
#undef MIIVI_DECLARE_TYPED_WRITE

// The whole value of a string attribute, read under the session lock (size
// query, then the read). On failure out is left unchanged.
void getAttributeViString(IviWrapperInterface& wrapper, ViConstString channelName,
                          ViAttr attributeId, ViInt32 optionFlags, std::string& out);

}  // namespace miivi
