// Conversions between double and the fixed-point words of register formats.
#pragma once

#include <cstdint>

#include "fixedPoint/Format.h"
#include "fixedPoint/Value.h"

namespace FixedPoint {

// Converts x into format, saturating, rounded by quantization mode modeIndex
// (0 to 6; any other index rounds to nearest with ties toward +inf, mode 2).
// Writes the word to value and the value it represents to represented, and
// returns the latter.
double quantize(const Format& format, Value& value, double& represented, int32_t modeIndex,
                double x) noexcept;

// quantize with mode 2, without the represented value.
void quantizeDefault(const Format& format, Value& value, double x) noexcept;

// The value a word represents; only the low word-length bits of value.bits
// count (sign-extended for a signed format).
double toDouble(const Value& value) noexcept;

}  // namespace FixedPoint
