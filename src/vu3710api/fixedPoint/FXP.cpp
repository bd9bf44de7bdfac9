/*
 * Builds fixed-point words from raw bits or doubles, derives the limits of a format, and converts
 * words back to double or to a scaled integer for comparison. A value is its word times 2^(m_iwl -
 * m_wl), and the code keeps that exponent steady whenever it changes a length. Range violations
 * are reported through the assertion hook and do not stop the construction.
 */
#include "fixedPoint/FXP.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "fixedPoint/AssertionHook.h"

namespace FixedPoint {
namespace {

static_assert(std::numeric_limits<long double>::digits >= 64,
              "toDouble needs a long double that holds any 64-bit integer exactly");

constexpr int32_t kInfinityIntegerWordLength = 32767;

int32_t clampToInt32(int64_t value) noexcept {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Width 64 is handled apart because shifting a 64-bit value by 64 is undefined. Width 0, from a
// signed one-bit word, gives 0.
uint64_t lowMask(int32_t width) noexcept {
    return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

}  // namespace

// Lengths 70 and 10 become 64 and 4, both with exponent -60. Near the int32 limits the integer
// length saturates instead.
bool normalizeWordLength(int32_t& wordLength, int32_t& integerWordLength) noexcept {
    if (wordLength >= 1 && wordLength <= kMaxWordLength) return true;
    const int32_t fitted = std::clamp(wordLength, 1, kMaxWordLength);
    integerWordLength = clampToInt32(int64_t{integerWordLength} + fitted - wordLength);
    wordLength = fitted;
    return false;
}

FXP::FXP(uint64_t bits, int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept
    : m_signed(isSigned), m_bits(bits) {
    if (wordLength < 1) reportAssertion(646, "m_wl >= 1", "Wordlenth out of range");
    if (!normalizeWordLength(wordLength, integerWordLength)) {
        reportAssertion(1202, "!(m_wl <= 0 || kMaxWordLength < m_wl)", "Wordlength out of range");
    }
    m_wl = wordLength;
    m_iwl = integerWordLength;
    checkInvariant();
}

FXP::FXP(double x) noexcept {
    // Returning early leaves the member defaults, which are the documented result for NaN.
    if (std::isnan(x)) return;
    if (std::isinf(x)) {
        m_wl = kMaxWordLength;
        m_iwl = kInfinityIntegerWordLength;
        m_signed = x < 0;
        m_bits = x > 0 ? ~uint64_t{0} : uint64_t{1} << 63;
        return;
    }
    m_signed = true;
    if (x == 0) return;

    // x = m * 2^e with m in [0.5, 1): the significand left-aligned in 64 bits,
    // then stripped of its trailing zero bits.
    int exponent = 0;
    const double significand = std::frexp(std::fabs(x), &exponent);
    // Exact, since a double's significand has 53 bits. The top bit is set, so the trailing zero
    // count stays below 64.
    uint64_t bits = static_cast<uint64_t>(std::ldexp(significand, 64));
    const int trailingZeros = std::countr_zero(bits);
    bits >>= trailingZeros;
    // 0.75 gives bits 3, word length 2 and integer length 0, that is 3 * 2^-2.
    m_wl = kMaxWordLength - trailingZeros;
    m_iwl = exponent;
    if (x > 0) {
        m_signed = false;
        m_bits = bits;
        return;
    }
    // A negative power of two fits its own word; anything else needs a sign bit.
    if (bits != 1) {
        // Growing both lengths keeps the exponent: -0.75 is -3 in lengths 3 and 1. -1 stays a
        // one-bit word.
        ++m_wl;
        ++m_iwl;
    }
    m_bits = uint64_t{0} - bits;
}

FXP FXP::minValue(int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept {
    // A zero word normalizes the lengths first, so the limit is computed from a valid width.
    const FXP format(0, wordLength, integerWordLength, isSigned);
    return FXP(static_cast<uint64_t>(format.minValueBits()), format.m_wl, format.m_iwl, isSigned);
}

FXP FXP::maxValue(int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept {
    const FXP format(0, wordLength, integerWordLength, isSigned);
    return FXP(format.maxValueBits(), format.m_wl, format.m_iwl, isSigned);
}

FXP FXP::lsbValue(int32_t wordLength, int32_t integerWordLength) noexcept {
    const FXP format(0, wordLength, integerWordLength, false);
    // A one-bit word has exponent m_iwl - 1, hence the added 1: lengths 8 and 4 give 2^-4.
    return FXP(1, 1, clampToInt32(format.lsbExponent() + 1), false);
}

int64_t FXP::minValueBits() const noexcept {
    // Shifting all ones leaves the sign-extended minimum, -128 for 8 bits.
    return m_signed ? static_cast<int64_t>(~uint64_t{0} << (m_wl - 1)) : 0;
}

uint64_t FXP::maxValueBits() const noexcept {
    return lowMask(m_signed ? m_wl - 1 : m_wl);
}

double FXP::toDouble() const noexcept {
    // Every 64-bit word is exact in a long double and the scaling by 2^k is
    // exact within its range, so the only rounding is the final one to double.
    const long double word =
        m_signed ? static_cast<long double>(signedBits()) : static_cast<long double>(m_bits);
    // Makes the exponent fit ldexp's int. Beyond these bounds a double has overflowed or vanished
    // anyway.
    const int64_t exponent = std::clamp<int64_t>(lsbExponent(), -20000, 20000);
    return static_cast<double>(std::ldexp(word, static_cast<int>(exponent)));
}

ScaledInteger FXP::scaled() const noexcept {
    // 128 bits hold both signed and unsigned 64-bit words without changing their value.
    return ScaledInteger{m_signed ? Int128{signedBits()} : Int128{m_bits}, lsbExponent()};
}

void FXP::checkInvariant() const noexcept {
    if (m_signed) {
        // The cast is lossless because a signed maximum is at most 2^63 - 1.
        if (signedBits() < minValueBits() || static_cast<int64_t>(maxValueBits()) < signedBits()) {
            reportAssertion(1205,
                            "!(m_bits.s < sBits(minValueBits()) || sBits(maxValueBits()) < "
                            "m_bits.s)",
                            "Value out of range");
        }
    } else if (maxValueBits() < m_bits) {
        reportAssertion(1207, "maxValueBits() >= m_bits.u", "Value out of range");
    }
}

int compare(const FXP& a, const FXP& b) noexcept {
    return compareScaled(a.scaled(), b.scaled());
}

}  // namespace FixedPoint
