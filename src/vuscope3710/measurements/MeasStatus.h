// Status codes of the measurement library (0 success, 1 to 49 failures),
// returned by every computation and kept as the context's status word.
#pragma once

#include <cstdint>

namespace measLibStatus {

enum Code : int32_t {
    kSuccess = 0,
    kTooFewCrossings = 1,
    kFlatWaveform = 2,
    kEdgeNotFound = 3,
    kOutOfMemory = 4,
    kStatisticsMissing = 5,
    kNotSupported = 6,
    kNoSamples = 7,
    kRefLevelsInvalid = 8,
    kRefLevelUnitsInvalid = 9,
    kIncrementNotPositive = 10,
    kPercentageMethodInvalid = 11,
    kEmptyPeriod = 12,
    // A size or order setting beyond the limit the driver states for it.
    kSettingBeyondLimit = 13,
    // An interpolation result longer than the driver states it delivers.
    kResultTooLong = 14,
    kStatisticsModeInvalid = 15,
    kTooFewHistogramHits = 16,
    kTransitionTimeZero = 20,
    kInterpolationRangeEmpty = 21,
    kReferenceAmplitudeZero = 26,
    kTooManySteps = 30,
    kKernelLengthNotPowerOfTwo = 31,
    kKernelOrderInvalid = 32,
    kKernelFrequencyInvalid = 33,
    kKernelRippleInvalid = 34,
    kKernelFilterTypeInvalid = 35,
    kKernelTapsInvalid = 36,
    kKernelCascadeInvalid = 37,
    kKernelOther = 38,
    kHistogramSizeZero = 39,
    kNullOutput = 40,
    kInterpolationOrderZero = 41,
    kSamplingFactorInvalid = 42,
    kTransientPercentInvalid = 43,
    kHistogramEdgesInvalid = 44,
    kFirWindowInvalid = 45,
    kPartnerIsSelf = 46,
    kPartnerHasTwoChannelStep = 47,
    kResultNaN = 48,
    kSpectrumLengthInvalid = 49,
};

// The library's code for a numeric kernel's status (unknown kernel codes: 38).
int32_t mapKernelStatus(long kernelStatus) noexcept;

}  // namespace measLibStatus
