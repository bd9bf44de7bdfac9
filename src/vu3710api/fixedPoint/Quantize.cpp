#include "fixedPoint/Quantize.h"

#include "fixedPoint/FXP.h"
#include "fixedPoint/Resize.h"

namespace FixedPoint {

double quantize(const Format& format, Value& value, double& represented, int32_t modeIndex,
                double x) noexcept {
    // An index outside 0 to 6 is replaced here, before resize could report it as an unexpected
    // mode.
    const int32_t mode = modeIndex >= kShouldntQuantize && modeIndex <= kRoundTowardPosInf
                             ? modeIndex
                             : kRoundHalfUp;
    const FXP word = resize(FXP(x), format.wordLength, format.integerWordLength,
                            format.isSigned != 0, kSaturate, mode);
    value.init(word.bits(), format);
    represented = word.toDouble();
    return represented;
}

void quantizeDefault(const Format& format, Value& value, double x) noexcept {
    double represented = 0;
    quantize(format, value, represented, kRoundHalfUp, x);
}

double toDouble(const Value& value) noexcept {
    const Format& format = value.wordFormat;
    const bool isSigned = format.isSigned != 0;
    uint64_t bits = value.bits;
    const int32_t wordLength = format.wordLength;
    // A length of 64 has nothing to extend, and a shift by 64 would be undefined. A signed 12-bit
    // 0x800 becomes 0xFFFFFFFFFFFFF800, so -2048 before scaling.
    if (wordLength >= 1 && wordLength < 64) {
        const uint64_t mask = (uint64_t{1} << wordLength) - 1;
        const bool negative = isSigned && ((bits >> (wordLength - 1)) & 1) != 0;
        bits = negative ? (bits | ~mask) : (bits & mask);
    }
    return FXP(bits, wordLength, format.integerWordLength, isSigned).toDouble();
}

}  // namespace FixedPoint
