// The one check behind the four clocking conversions: a number within the
// enumeration's values passes, any other fails with 0xBFFA8306 and the
// enumeration's message.
#pragma once

#include <cstdint>

namespace vuHsaiUtilities {

// Returns value when 0 <= value <= last; else raises from source and line.
int32_t checkClockEnumValue(int32_t value, int32_t last, const char* message, const char* source,
                            uint32_t line);

inline constexpr const char* kInvalidReferenceClockSource = "Invalid Reference Clock Source";
inline constexpr const char* kInvalidClockType = "Invalid Clock Type";
inline constexpr int32_t kLastReferenceClockSource = 3;
inline constexpr int32_t kLastClockType = 1;

}  // namespace vuHsaiUtilities
