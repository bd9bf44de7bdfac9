// Conversions of a computed double into an unsigned count, with the range
// checks of Boost's numeric conversion: the value is truncated toward zero, a
// value not above -1 raises boost::numeric::negative_overflow, one that does
// not fit raises boost::numeric::positive_overflow. A NaN, which the range
// checks let through, raises boost::numeric::bad_numeric_cast instead of
// turning into an arbitrary count.
#pragma once

#include <cstdint>

namespace vusdo {

uint32_t truncateToUInt32(double value);
uint64_t truncateToUInt64(double value);
// The same for a signed 64-bit value that must not be negative.
uint64_t toUInt64(int64_t value);

}  // namespace vusdo
