// Exact value of a fixed-point number as an integer times a power of two; the
// arithmetic compares and rounds on this form without losing bits.
#pragma once

#include <cstdint>

namespace FixedPoint {

__extension__ typedef __int128 Int128;
__extension__ typedef unsigned __int128 UInt128;

// The value mantissa * 2^exponent. Mantissas of 64-bit words and of their
// rounded forms stay below 2^65 in magnitude.
struct ScaledInteger {
    Int128 mantissa;
    int64_t exponent;
};

// -1, 0 or 1 as a is below, equal to or above b; exact for any exponents.
int compareScaled(const ScaledInteger& a, const ScaledInteger& b) noexcept;

}  // namespace FixedPoint
