// The value types of the attributes that take part in the dependency graph
// (33): every attribute value type except the acquisition status, which only
// stand-alone read-only attributes hold.
#pragma once

#include "atat/attributes/ValueTypes.h"

#define VU_DEPENDENCY_ATTRIBUTE_TYPES(X) \
    VU_ATTRIBUTE_SMART_STATE_TYPES(X)    \
    X(vusdo::FetchRelativeTo)            \
    X(vusdo::FetchDataType)              \
    X(vusdo::FetchRecordMode)
