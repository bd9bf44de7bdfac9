// Moves a fixed-point value into another format, rounding the dropped low bits
// by a quantization mode and handling values that do not fit by an overflow mode.
#pragma once

#include <cstdint>

#include "fixedPoint/FXP.h"

namespace FixedPoint {

enum QuantizationMode : int32_t {
    kShouldntQuantize = 0,  // nothing expected to drop; else nearest, ties to even
    kTruncate = 1,          // toward -inf
    kRoundHalfUp = 2,       // nearest, ties toward +inf
    kConvergent = 3,        // nearest, ties to even
    kRoundTowardZero = 4,
    kRoundTowardNegInf = 5,
    kRoundTowardPosInf = 6,
};

enum OverflowMode : int32_t {
    kShouldntOverflow = 0,  // nothing expected to overflow; saturates when it does
    kWrap = 1,              // keeps the low bits
    kSaturate = 2,
};

// The value in the target format. Saturation clamps to the given bounds, each
// within the target's range (the target's minimum and maximum by default);
// overflowed, when given, tells whether the value did not fit.
FXP resize(const FXP& value, int32_t wordLength, int32_t integerWordLength, bool isSigned,
           int32_t overflowMode, int32_t quantizationMode, const FXP* lowerBound = nullptr,
           const FXP* upperBound = nullptr, bool* overflowed = nullptr) noexcept;

}  // namespace FixedPoint
