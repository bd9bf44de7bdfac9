#include "fixedPoint/Resize.h"

#include "fixedPoint/AssertionHook.h"

namespace FixedPoint {
namespace {

// Mantissas stay below 2^65 in magnitude, so dividing by 2^h for larger h
// leaves only the sign for the directed modes and 0 for the nearest ones.
constexpr int64_t kBeyondMantissa = 100;

Int128 floorShift(Int128 mantissa, int64_t h) noexcept {
    if (h >= kBeyondMantissa) return mantissa < 0 ? -1 : 0;
    return mantissa >> h;
}

Int128 ceilShift(Int128 mantissa, int64_t h) noexcept {
    if (h >= kBeyondMantissa) return mantissa > 0 ? 1 : 0;
    const Int128 quotient = mantissa >> h;
    return quotient * (Int128{1} << h) != mantissa ? quotient + 1 : quotient;
}

Int128 nearestShift(Int128 mantissa, int64_t h, bool tiesToEven) noexcept {
    if (h >= kBeyondMantissa) return 0;
    const Int128 quotient = mantissa >> h;
    const Int128 remainder = mantissa - quotient * (Int128{1} << h);  // 0 <= remainder < 2^h
    const Int128 half = Int128{1} << (h - 1);
    if (remainder > half) return quotient + 1;
    if (remainder < half) return quotient;
    return tiesToEven && (quotient & 1) == 0 ? quotient : quotient + 1;
}

// Divides the mantissa by 2^h (h > 0), rounded as the mode says.
Int128 roundShift(Int128 mantissa, int64_t h, int32_t mode) noexcept {
    switch (mode) {
        case kTruncate:
        case kRoundTowardNegInf:
            return floorShift(mantissa, h);
        case kRoundTowardPosInf:
            return ceilShift(mantissa, h);
        case kRoundTowardZero:
            return mantissa < 0 ? ceilShift(mantissa, h) : floorShift(mantissa, h);
        case kRoundHalfUp:
            return nearestShift(mantissa, h, false);
        default:  // kShouldntQuantize, kConvergent
            return nearestShift(mantissa, h, true);
    }
}

// The bits of mantissa * 2^shift, which the caller knows to fit 64 bits.
uint64_t shiftedBits(Int128 mantissa, int64_t shift) noexcept {
    if (shift >= 64) return 0;
    return static_cast<uint64_t>(static_cast<UInt128>(mantissa) << shift);
}

// Keeps the low bits of mantissa * 2^shift that the target word holds.
FXP wrap(const ScaledInteger& value, int64_t shift, int32_t tw, int32_t ti, bool ts,
         bool* overflowed) noexcept {
    uint64_t bits = 0;
    bool lost = false;
    if (value.mantissa != 0 && shift >= tw) {
        lost = true;  // every non-zero bit lies above the word
    } else if (value.mantissa != 0) {
        // |mantissa| < 2^65 and shift < 64: the product fits 128 bits.
        const Int128 product = value.mantissa * (Int128{1} << shift);
        const uint64_t low = static_cast<uint64_t>(product);
        if (tw == 64) {
            bits = low;
        } else {
            const uint64_t mask = (uint64_t{1} << tw) - 1;
            const bool negative = ts && ((low >> (tw - 1)) & 1) != 0;
            bits = negative ? (low | ~mask) : (low & mask);
        }
        const Int128 kept = ts ? Int128{static_cast<int64_t>(bits)} : Int128{bits};
        lost = kept != product;
    }
    if (overflowed) *overflowed = lost;
    return FXP(bits, tw, ti, ts);
}

const FXP& clampTo(const FXP& bound, const FXP& lowest, const FXP& highest) noexcept {
    if (compare(bound, lowest) < 0) return lowest;
    if (compare(bound, highest) > 0) return highest;
    return bound;
}

}  // namespace

FXP resize(const FXP& value, int32_t tw, int32_t ti, bool ts, int32_t overflowMode,
           int32_t quantizationMode, const FXP* lowerBound, const FXP* upperBound,
           bool* overflowed) noexcept {
    if (overflowed) *overflowed = false;
    if (!normalizeWordLength(tw, ti)) {
        reportAssertion(1202, "!(m_wl <= 0 || kMaxWordLength < m_wl)", "Wordlength out of range");
    }
    if (quantizationMode < kShouldntQuantize || quantizationMode > kRoundTowardPosInf) {
        reportAssertion(1053, "false", "Unexpected Quantization Mode");
        quantizationMode = kRoundHalfUp;
    }

    // Drop the source bits below the target's least significant bit.
    ScaledInteger scaled = value.scaled();
    const int64_t targetExponent = int64_t{ti} - tw;
    const int64_t dropped = targetExponent - scaled.exponent;
    if (dropped > 0) {
        if (quantizationMode == kShouldntQuantize && value.bits() != 0) {
            reportAssertion(988, "that.m_bits.u == 0",
                            "Quantization possible though caller didn't think so.");
        }
        scaled.mantissa = roundShift(scaled.mantissa, dropped, quantizationMode);
        scaled.exponent = targetExponent;
    }
    const int64_t shift = scaled.exponent - targetExponent;  // aligns on the target's bits

    if (overflowMode == kWrap) return wrap(scaled, shift, tw, ti, ts, overflowed);
    if (overflowMode != kShouldntOverflow && overflowMode != kSaturate) {
        // Shifting without a check could leave bits outside the word: saturate.
        reportAssertion(1139, "false", "Unexpected Overflow Mode");
    }

    const FXP lowest = FXP::minValue(tw, ti, ts);
    const FXP highest = FXP::maxValue(tw, ti, ts);
    const FXP& lower = lowerBound ? clampTo(*lowerBound, lowest, highest) : lowest;
    const FXP& upper = upperBound ? clampTo(*upperBound, lowest, highest) : highest;
    const bool below = compareScaled(scaled, lower.scaled()) < 0;
    if (below || compareScaled(scaled, upper.scaled()) > 0) {
        if (overflowMode == kShouldntOverflow) {
            reportAssertion(1124, "oMode != kShouldntOverflow",
                            "Overflow possible though caller didn't think so.");
        }
        if (overflowed) *overflowed = true;
        // The bound lies within the target's range, so this cannot saturate again.
        return below ? resize(lower, tw, ti, ts, kSaturate, kRoundTowardPosInf)
                     : resize(upper, tw, ti, ts, kSaturate, kRoundTowardNegInf);
    }
    return FXP(shiftedBits(scaled.mantissa, shift), tw, ti, ts);
}

}  // namespace FixedPoint
