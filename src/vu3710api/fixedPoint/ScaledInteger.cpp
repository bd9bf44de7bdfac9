#include "fixedPoint/ScaledInteger.h"

#include <bit>

namespace FixedPoint {
namespace {

int sign(Int128 value) noexcept {
    return (value > 0) - (value < 0);
}

int bitWidth(UInt128 value) noexcept {
    const uint64_t high = static_cast<uint64_t>(value >> 64);
    return high != 0 ? 64 + std::bit_width(high)
                     : static_cast<int>(std::bit_width(static_cast<uint64_t>(value)));
}

// Compares two non-zero magnitudes m * 2^e.
int compareMagnitudes(UInt128 ma, int64_t ea, UInt128 mb, int64_t eb) noexcept {
    const int64_t topA = ea + bitWidth(ma);
    const int64_t topB = eb + bitWidth(mb);
    if (topA != topB) return topA < topB ? -1 : 1;
    // Same leading bit position: the exponents differ by less than the width,
    // so aligning on the finer one keeps both within 128 bits.
    if (ea > eb) ma <<= (ea - eb);
    if (eb > ea) mb <<= (eb - ea);
    return (ma > mb) - (ma < mb);
}

UInt128 magnitude(Int128 value) noexcept {
    return value < 0 ? UInt128{0} - static_cast<UInt128>(value) : static_cast<UInt128>(value);
}

}  // namespace

int compareScaled(const ScaledInteger& a, const ScaledInteger& b) noexcept {
    const int signA = sign(a.mantissa);
    const int signB = sign(b.mantissa);
    if (signA != signB) return signA < signB ? -1 : 1;
    if (signA == 0) return 0;
    const int byMagnitude =
        compareMagnitudes(magnitude(a.mantissa), a.exponent, magnitude(b.mantissa), b.exponent);
    return signA > 0 ? byMagnitude : -byMagnitude;
}

}  // namespace FixedPoint
