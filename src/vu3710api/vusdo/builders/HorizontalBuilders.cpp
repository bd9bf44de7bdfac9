/*
 * Turns the requested points, time and rate into a decimation factor, a record length and the
 * split of that record around the trigger. The functions share no state and pass results only
 * through their accessors. The requested rate written by the time-per-record rule is what the
 * decimation and record length rules take as input, and the record length in turn feeds the
 * pretrigger split. Small 1e-12 terms recur so that rounding noise does not tip a floor or a
 * ceiling to the next whole number.
 */
#include "vusdo/builders/HorizontalBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "atat/ranges/DefaultComparison.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"
#include "vusdo/builders/utilities.h"

namespace vusdo {

namespace {

using Comparison = atat::DefaultComparison<double>;

// Goes with a fixed number into each direct raise here; the numbers are literals and do not follow
// the code when it moves.
constexpr const char* kSource = "vusdo/builders/HorizontalBuilders";
constexpr int32_t kMinSampleRateIdentifier = 1150009;

// Raises at line unless value is positive and finite.
template <typename Accessor>
double requirePositiveFinite(Accessor& accessor, uint32_t line) {
    // The comparison with zero is exact, without a tolerance, and is false for NaN, so NaN is
    // refused too.
    const double value = accessor.getDesired();
    if (!(value > 0.0 && std::isfinite(value))) {
        raiseInvalidValue(kSource, line, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(accessor)
                .addUsageDouble("kUsageTypeInvalidValue", value)
                .addUsageDouble("kUsageTypeValMustBeGreaterThan", 0.0);
        });
    }
    return value;
}

}  // namespace

void computePretriggerSamples(midt::CoercedReaderAccessor<double>& referencePosition,
                              midt::CoercedReaderAccessor<long>& recordLength,
                              midt::CoercedWriterAccessor<unsigned long>& pretriggerSamples,
                              midt::CoercedWriterAccessor<unsigned long>& posttriggerSamples) {
    const long length = recordLength.get();
    // A position of 25 % in a record of 1000 samples gives 250 pretrigger and 750 posttrigger
    // samples.
    const double position = referencePosition.get() / 100.0 * static_cast<double>(length);
    // The range check's tolerance lets a position a hair above 100 % through:
    // the pretrigger part never exceeds the record (the rest would wrap).
    const uint64_t recordSamples = length > 0 ? static_cast<uint64_t>(length) : 0;
    const uint64_t pretrigger = std::min(truncateToUInt64(position), recordSamples);
    pretriggerSamples.set(pretrigger);
    posttriggerSamples.set(static_cast<uint64_t>(length) - pretrigger);
}

void addResidualDelaySamples(midt::CoercedReaderAccessor<unsigned long>& posttriggerSamples,
                             midt::CoercedReaderAccessor<double>& sampleRate,
                             midt::CoercedReaderAccessor<double>& residualDelay,
                             midt::CoercedWriterAccessor<unsigned long>& result) {
    // Adding 0.5 before truncating rounds to the nearest sample: 1e9 samples/s times 2.6 ns is
    // 2.6, which becomes 3.
    const uint64_t extra = truncateToUInt64(sampleRate.get() * residualDelay.get() + 0.5);
    const uint64_t samples = posttriggerSamples.get() + extra;
    // Zero arises when the whole record lies before the trigger and the delay rounds to nothing.
    result.set(samples == 0 ? 1 : samples);
}

void computeInterleaveFactor(midt::CoercedReaderAccessor<unsigned int>& enabledChannelCount,
                             midt::CoercedWriterAccessor<unsigned int>& interleaveFactor) {
    // Subtracting 1 first keeps an exact power of two as it is. The shifts then copy the highest
    // set bit into all lower ones, and the final 1 carries to the next power: 5 gives 4, then 7,
    // then 8, while 4 gives 3, then 4. A count of 0 wraps to all ones and back to 0, as does a
    // count above 2^31.
    uint32_t value = enabledChannelCount.get() - 1u;
    value |= value >> 1;
    value |= value >> 2;
    value |= value >> 4;
    value |= value >> 8;
    value |= value >> 16;
    interleaveFactor.set(value + 1u);
}

void coerceTimePerRecord(midt::AttributeDesiredReaderAccessor<double>& minSampleRate,
                         midt::AttributeDesiredReaderAccessor<long>& minNumPoints,
                         midt::AttributeCoercedWriterAccessor<double>& timePerRecord,
                         midt::CoercedWriterAccessor<double>& userRequestedSampleRate) {
    // Both settings are checked before the branch below, so an invalid one raises even when the
    // other decides the result.
    const double rate = requirePositiveFinite(minSampleRate, 153);
    const double time = requirePositiveFinite(timePerRecord, 160);
    const long points = minNumPoints.getDesired();
    if (points <= 0) {
        raiseInvalidValue(kSource, 167, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(minNumPoints)
                .addUsageInt64("kUsageTypeInvalidValue", points)
                .addUsageInt32("kUsageTypeValMustBeGreaterThan", 0);
        });
    }
    const double pointCount = static_cast<double>(points);
    // A rate set by the user wins and the desired time is replaced: 1000 points at 1 MHz give 1
    // ms.
    if (minSampleRate.errorInfo().isSetByUser()) {
        timePerRecord.setCoerced(pointCount / rate);
        userRequestedSampleRate.set(rate);
    } else {
        // The extra 1e-12 s puts the rate a hair below points / time; coerceRecordLength subtracts
        // the same amount when it turns the rate back into a time.
        userRequestedSampleRate.set(pointCount / (time + 1e-12));
        timePerRecord.setCoerced(time);
    }
}

void coerceInternalDecimationFactor(midt::CoercedReaderAccessor<double>& userRequestedSampleRate,
                                    midt::CoercedReaderAccessor<int>& maximumDecimation,
                                    midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                    midt::CoercedReaderAccessor<double>& adcSampleRate,
                                    midt::CoercedWriterAccessor<int>& decimationFactor) {
    // The output is not written at all in this case.
    if (externalSampleClockInUse.get()) return;
    const double requested = userRequestedSampleRate.get();
    const double adcRate = adcSampleRate.get();
    // The tolerant comparison accepts a request that equals the ADC rate up to rounding.
    if (Comparison::compare(requested, adcRate) > 0 || requested <= 0.0 ||
        !std::isfinite(requested)) {
        raiseInvalidValue(kSource, 225, [&](vuerr::ElaborationList& list) {
            // The rate comes from a node: the attribute behind it is named here.
            list.addUsageInt64("kUsageTypeAttributeIdentifier", kMinSampleRateIdentifier)
                .addUsageDouble("kUsageTypeInvalidValue", requested)
                .addUsageDouble("kUsageTypeMaxValue", adcRate);
        });
    }
    const int maximum = maximumDecimation.get();
    const double ratio = adcRate / requested;
    int factor;
    // A ratio beyond the int range must not reach the cast below, whose result would be undefined.
    if (ratio > 2147483647.0) {
        factor = maximum;
    } else {
        // The 1e-12 lifts a quotient that rounding left just under a whole number.
        const int whole = static_cast<int>(std::floor(ratio + 1e-12));
        if (maximum < whole) {
            factor = maximum;
        } else if (maximum == whole) {
            factor = whole;
        } else {
            // Reached only when whole is below the maximum, so whole + 1 cannot overflow. The next
            // factor is taken if its rate still meets the request within tolerance: 1 GHz for 300
            // MHz gives 3, as 4 would yield only 250 MHz.
            factor = Comparison::compare(adcRate / (whole + 1), requested) >= 0 ? whole + 1 : whole;
        }
    }
    decimationFactor.set(factor);
}

void coerceRecordLength(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                        midt::CoercedReaderAccessor<double>& userRequestedSampleRate,
                        midt::CoercedReaderAccessor<double>& sampleRate,
                        midt::AttributeCoercedReaderAccessor<long>& minNumPoints,
                        midt::AttributeCoercedWriterAccessor<long>& recordLength) {
    if (externalSampleClockInUse.get()) {
        recordLength.setCoerced(minNumPoints.getCoerced());
        return;
    }
    // Points over the requested rate is the time to cover, and the actual rate turns it into
    // samples, rounded up. With 1000 points requested at 300 MHz and an actual rate of 1 GHz / 3,
    // that is 1111.1, so 1112. The first 1e-12 is in seconds, the second in samples; with equal
    // rates they keep 1000 points from becoming 1001.
    const double points = static_cast<double>(minNumPoints.getCoerced());
    const double length =
        std::ceil(sampleRate.get() * (points / userRequestedSampleRate.get() - 1e-12) - 1e-12);
    // 2^63 itself does not fit a 64-bit record length; NaN fails as well.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(length < kLimit && length >= -kLimit)) {
        raiseInvalidValue(kSource, 309, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(minNumPoints)
                .addUsageDouble("kUsageTypeValue", length)
                .addUsageInt64("kUsageTypeMaxValue", std::numeric_limits<int64_t>::max());
        });
    }
    // The check above keeps this cast within range.
    recordLength.setCoerced(static_cast<long>(length));
}

void checkReferencePosition(midt::AttributeDesiredReaderAccessor<double>& referencePosition) {
    // The returned value is dropped: this rule has no output, so it acts only by refusing a
    // position.
    checkRange(referencePosition, 0.0, 100.0);
}

}  // namespace vusdo
