// The numeric reads of the desired-value reader: one getter call each, whose
// failures name this file and a line per value type.
#pragma once

#include <cstdint>

#include "impexp/importexport/DriverGetter.h"

namespace impexp {

inline constexpr const char* kNumericReadSource = "impexp/importexport/IviTypesWithoutString";
inline constexpr uint32_t kInt32ReadLine = 15;
inline constexpr uint32_t kInt64ReadLine = 16;
inline constexpr uint32_t kReal64ReadLine = 17;
inline constexpr uint32_t kAddrReadLine = 18;
inline constexpr uint32_t kSessionReadLine = 19;
inline constexpr uint32_t kBooleanReadLine = 20;

// Calls the driver getter (session, channel, id, options 1, value) and checks
// its result.
template <typename T>
void readDesiredNumeric(const DriverGetter& getter, miivi::IviWrapperInterface& wrapper,
                        ViSession vi, const char* channel, ViAttr attributeId, T* value,
                        uint32_t line) {
    using Getter = ViStatus (*)(ViSession, ViConstString, ViAttr, ViInt32, T*);
    const ViStatus status = getter.as<Getter>()(vi, channel, attributeId, 1, value);
    checkGetterResult(wrapper, status, kNumericReadSource, line);
}

}  // namespace impexp
