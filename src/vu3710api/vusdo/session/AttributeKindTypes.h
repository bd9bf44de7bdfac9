// The value types of each attribute kind as X-macro lists, so every kind is
// instantiated once per type from one list.
#pragma once

#include "atat/attributes/ValueTypes.h"

// Settable attributes bound to the session state (28): the types of the
// range that accepts every value.
#define VU_STANDARD_ATTRIBUTE_TYPES(X) VU_ACTUALLY_NULL_RANGE_TYPES(X)

// Read-only attributes (9).
#define VU_READ_ONLY_ATTRIBUTE_TYPES(X) \
    X(bool)                             \
    X(int)                              \
    X(unsigned int)                     \
    X(long)                             \
    X(unsigned long)                    \
    X(double)                           \
    X(std::string)                      \
    X(vusdo::SampleMode)                \
    X(vuquorin_TriggerType)

// Fetch settings without state checks (5).
#define VU_FETCH_ATTRIBUTE_TYPES(X) \
    X(bool)                         \
    X(long)                         \
    X(vusdo::FetchDataType)         \
    X(vusdo::FetchRecordMode)       \
    X(vusdo::FetchRelativeTo)

// Fetch results read after the fetch parameters are resolved (2).
#define VU_FETCH_VERIFY_ATTRIBUTE_TYPES(X) \
    X(int)                                 \
    X(long)
