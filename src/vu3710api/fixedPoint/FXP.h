// Exact fixed-point number: a word of 1 to 64 bits, signed or unsigned, whose
// least significant bit weighs 2^(integer word length - word length).
#pragma once

#include <cstdint>

#include "fixedPoint/ScaledInteger.h"

namespace FixedPoint {

inline constexpr int32_t kMaxWordLength = 64;

class FXP {
  public:
    // {unsigned, word length 1, integer word length 1, bits 0}.
    FXP() noexcept = default;

    // Stores the word and checks it. A word length outside 1 to 64 is reported
    // and brought into that range with the weight of the bits unchanged; bits
    // outside the word's range are reported and kept.
    FXP(uint64_t bits, int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept;

    // Exact conversion with the shortest word: NaN gives {unsigned, 1, 1, 0},
    // +inf {unsigned, 64, 32767, all ones}, -inf {signed, 64, 32767, 2^63},
    // zero {signed, 1, 1, 0}.
    explicit FXP(double x) noexcept;

    static FXP minValue(int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept;
    static FXP maxValue(int32_t wordLength, int32_t integerWordLength, bool isSigned) noexcept;
    // The weight of the least significant bit, 2^(integerWordLength - wordLength).
    static FXP lsbValue(int32_t wordLength, int32_t integerWordLength) noexcept;

    int32_t wordLength() const noexcept { return m_wl; }
    int32_t integerWordLength() const noexcept { return m_iwl; }
    bool isSigned() const noexcept { return m_signed; }
    uint64_t bits() const noexcept { return m_bits; }
    int64_t signedBits() const noexcept { return static_cast<int64_t>(m_bits); }

    // Range of the bits of this word: -2^(wl-1) .. 2^(wl-1)-1 when signed,
    // 0 .. 2^wl-1 when unsigned.
    int64_t minValueBits() const noexcept;
    uint64_t maxValueBits() const noexcept;

    // Exponent of the least significant bit.
    int64_t lsbExponent() const noexcept { return int64_t{m_iwl} - m_wl; }

    // The represented value, rounded once to the nearest double.
    double toDouble() const noexcept;

    ScaledInteger scaled() const noexcept;

  private:
    void checkInvariant() const noexcept;

    int32_t m_wl = 1;
    int32_t m_iwl = 1;
    bool m_signed = false;
    uint64_t m_bits = 0;  // signed words sign-extended to 64 bits
};

// Brings a word length outside 1 to 64 into that range and moves the integer
// word length with it, so that the weight of the bits stays; returns whether
// the word length was in range.
bool normalizeWordLength(int32_t& wordLength, int32_t& integerWordLength) noexcept;

// -1, 0 or 1 as a is below, equal to or above b; exact for any two formats.
int compare(const FXP& a, const FXP& b) noexcept;

}  // namespace FixedPoint
