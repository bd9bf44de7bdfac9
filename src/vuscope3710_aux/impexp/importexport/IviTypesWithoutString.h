// The numeric reads of the desired-value reader: one getter call each, whose
// failures name this file and a line per value type.
#pragma once

#include <cstdint>

#include "impexp/importexport/DriverGetter.h"

namespace impexp {

inline constexpr const char* kNumericReadSource = "impexp/importexport/IviTypesWithoutString";

// X(IVI type name, line of a failed read of it).
#define IMPEXP_NUMERIC_READS(X) \
    X(ViInt32, 15)              \
    X(ViInt64, 16)              \
    X(ViReal64, 17)             \
    X(ViAddr, 18)               \
    X(ViSession, 19)            \
    X(ViBoolean, 20)

// Calls the driver getter (session, channel, id, options 1, value) and checks
// its result.
template <typename T>
void readDesiredNumeric(const DriverGetter& getter, miivi::IviWrapperInterface& wrapper,
                        ViSession vi, const char* channel, ViAttr attributeId, T* value,
                        uint32_t line) {
    using Getter = ViStatus (*)(ViSession, ViConstString, ViAttr, ViInt32, T*);
    const ViStatus status = getter.call<Getter>(vi, channel, attributeId, 1, value);
    checkGetterResult(wrapper, status, kNumericReadSource, line);
}

}  // namespace impexp
