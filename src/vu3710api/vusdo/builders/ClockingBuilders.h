// Coercion rules of the clock settings: the reference clock rate, the checks
// of the external sample clock timebase (rate, divisor, multiplier), the
// absolute sample clock offset, the rule that an external reference clock and
// an external sample clock exclude each other, and the Lockstep timebase
// ratios. Plain functions over accessors, called by builder adapters in
// parameter order.
#pragma once

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// The reference clock rate in use for the reference clock source: 100 MHz
// onboard, 10 MHz from the PXI clock or a clock input (whose rate attribute
// must say 10 MHz); other sources are refused.
void coerceReferenceClockRate(midt::CoercedReaderAccessor<ClockingTerminal>& referenceClockSource,
                              midt::AttributeCoercedWriterAccessor<double>& referenceClockRate,
                              midt::CoercedWriterAccessor<double>& rateInUse);

// With an external sample clock, the timebase rate lies in the onboard rate
// (internal timebase) or in the external clock rate range.
void checkSampleClockTimebaseRate(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                  midt::CoercedReaderAccessor<ClockingTerminal>& sampleClockSource,
                                  midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                                  midt::CoercedReaderAccessor<Interval>& externalClockRateRange,
                                  midt::AttributeCoercedWriterAccessor<double>& timebaseRate);

// With an external sample clock, the divisor lies in [1, maximum decimation].
void checkSampleClockTimebaseDivisor(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                     midt::CoercedReaderAccessor<int>& maximumDecimation,
                                     midt::AttributeDesiredReaderAccessor<int>& divisor);

// With an external sample clock, the multiplier is 1.
void checkSampleClockTimebaseMultiplier(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                        midt::AttributeDesiredReaderAccessor<int>& multiplier);

// The offset lies within half a sample clock period either way.
void checkAbsoluteSampleClockOffset(midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                                    midt::AttributeDesiredReaderAccessor<double>& offset,
                                    midt::CoercedWriterAccessor<double>& offsetInSeconds);

// Refuses two external terminals together (a terminal other than "no source"
// and the onboard clock counts as external).
void checkReferenceClockGivenSampleClock(midt::CoercedReaderAccessor<ClockingTerminal>& first,
                                         midt::CoercedReaderAccessor<ClockingTerminal>& second);

// rate / divisor.
void divideRate(midt::CoercedReaderAccessor<double>& rate,
                midt::CoercedReaderAccessor<int>& divisor,
                midt::CoercedWriterAccessor<double>& result);

// The Lockstep timebase ratio derived from the ADC rate: attributes 10736 and
// 10737, rounded to whole hertz.
void computeLockstepTimebaseRatioFromAdc(
    midt::CoercedReaderAccessor<double>& adcSampleRate,
    midt::CoercedReaderAccessor<int>& decimationFactor,
    midt::CoercedReaderAccessor<double>& lockstepTimebaseRate,
    midt::CoercedReaderAccessor<bool>& deriveFromLockstepTimebase,
    midt::AttributeCoercedWriterAccessor<unsigned long>& numerator,
    midt::AttributeCoercedWriterAccessor<unsigned long>& denominator);

// The ratio derived from the reference clock: attributes 8790 and 8791.
void computeLockstepTimebaseRatioFromReference(
    midt::CoercedReaderAccessor<double>& adcSampleRate,
    midt::CoercedReaderAccessor<int>& decimationFactor,
    midt::CoercedReaderAccessor<double>& referenceClockRate,
    midt::CoercedReaderAccessor<bool>& deriveFromLockstepTimebase,
    midt::CoercedReaderAccessor<double>& lockstepTimebaseRate,
    midt::AttributeCoercedWriterAccessor<unsigned long>& numerator,
    midt::AttributeCoercedWriterAccessor<unsigned long>& denominator);

}  // namespace vusdo
