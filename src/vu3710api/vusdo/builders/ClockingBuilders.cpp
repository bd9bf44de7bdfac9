/*
 * Applies the clock rules: each function reads its inputs through accessors, then writes a result,
 * raises a coercion error or simply returns when the setting is acceptable. No state is kept
 * between calls, so a rule depends only on its accessors. The timebase checks first ask whether an
 * external sample clock is in use and do nothing otherwise. The two Lockstep functions express
 * their ratio as a pair of whole numbers, not reduced to lowest terms.
 */
#include "vusdo/builders/ClockingBuilders.h"

#include <cmath>
#include <cstdint>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionCodes.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"
#include "vusdo/builders/utilities.h"
#include "vusdo/session/ClockingTerminalNames.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/builders/ClockingBuilders";

constexpr double kOnboardReferenceClockRate = 100000000.0;
constexpr double kExternalReferenceClockRate = 10000000.0;

// A rate rounded half up to whole hertz.
uint64_t roundedRate(double rate) {
    // Adding one half before floor makes the value whole before it is converted: 2.5 becomes 3.0
    // and then 3, while 2.4 becomes 2.
    return truncateToUInt64(std::floor(rate + 0.5));
}

}  // namespace

// The source decides how the rate attribute is treated: it is left alone for the onboard clock,
// overwritten for the PXI clock and checked for the clock inputs. Each accepted source sets
// rateInUse; a refused one raises before anything is written.
void coerceReferenceClockRate(midt::CoercedReaderAccessor<ClockingTerminal>& referenceClockSource,
                              midt::AttributeCoercedWriterAccessor<double>& referenceClockRate,
                              midt::CoercedWriterAccessor<double>& rateInUse) {
    switch (referenceClockSource.get()) {
        case ClockingTerminal::NoSource:
            rateInUse.set(kOnboardReferenceClockRate);
            return;
        case ClockingTerminal::PxiClk:
            // The desired rate is not consulted here, so the attribute reads back as 10 MHz
            // whatever was asked for.
            referenceClockRate.setCoerced(kExternalReferenceClockRate);
            rateInUse.set(kExternalReferenceClockRate);
            return;
        case ClockingTerminal::ClkIn:
        case ClockingTerminal::Aux0ClkIn: {
            const double desired = referenceClockRate.getDesired();
            if (atat::DefaultComparison<double>::compare(desired, kExternalReferenceClockRate) !=
                0) {
                raiseInvalidValue(kSource, 71, [&](vuerr::ElaborationList& list) {
                    list.addAttributeInfo(referenceClockRate)
                        .addUsageDouble("kUsageTypeInvalidValue", desired)
                        .addUsageDouble("kUsageTypeValidValues", kExternalReferenceClockRate);
                });
            }
            // Passes on the constant rather than the desired value, so dependents get exactly
            // 10000000.0 even if the comparison accepts a value that differs slightly.
            rateInUse.set(kExternalReferenceClockRate);
            return;
        }
        default:
            raiseInvalidValue(kSource, 76, [](vuerr::ElaborationList&) {});
    }
}

void checkSampleClockTimebaseRate(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                  midt::CoercedReaderAccessor<ClockingTerminal>& sampleClockSource,
                                  midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                                  midt::CoercedReaderAccessor<Interval>& externalClockRateRange,
                                  midt::AttributeCoercedWriterAccessor<double>& timebaseRate) {
    // Leaves before the other inputs are read, since none of them matters without an external
    // sample clock.
    if (!externalSampleClockInUse.get()) return;
    if (sampleClockSource.get() == ClockingTerminal::InternalTimebase) {
        const double onboard = onboardSampleClockRate.get();
        // Equal limits shrink the range to a single point: with an onboard rate of 100 MHz, the
        // range runs from 100 MHz to 100 MHz.
        checkRange(timebaseRate, onboard, onboard);
    } else {
        const Interval range = externalClockRateRange.get();
        checkRange(timebaseRate, range.minimum, range.maximum);
    }
}

void checkSampleClockTimebaseDivisor(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                     midt::CoercedReaderAccessor<int>& maximumDecimation,
                                     midt::AttributeDesiredReaderAccessor<int>& divisor) {
    if (!externalSampleClockInUse.get()) return;
    const int maximum = maximumDecimation.get();
    const int value = divisor.getDesired();
    // With a maximum of 4, divisors 1 to 4 pass, while 0, -1 and 5 are refused. A maximum below 1
    // leaves no acceptable divisor.
    if (value <= 0 || value > maximum) {
        raiseInvalidValue(kSource, 145, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(divisor)
                .addUsageInt32("kUsageTypeInvalidValue", value)
                .addUsageInt32("kUsageTypeMinValue", 1)
                .addUsageInt32("kUsageTypeMaxValue", maximum);
        });
    }
}

void checkSampleClockTimebaseMultiplier(midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
                                        midt::AttributeDesiredReaderAccessor<int>& multiplier) {
    if (!externalSampleClockInUse.get()) return;
    const int value = multiplier.getDesired();
    // The desired value is compared directly and never adjusted, so a multiplier of 2 raises an
    // error instead of being coerced to 1.
    if (value != 1) {
        raiseInvalidValue(kSource, 122, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(multiplier)
                .addUsageInt32("kUsageTypeInvalidValue", value)
                .addUsageInt32("kUsageTypeValidValues", 1);
        });
    }
}

void checkAbsoluteSampleClockOffset(midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                                    midt::AttributeDesiredReaderAccessor<double>& offset,
                                    midt::CoercedWriterAccessor<double>& offsetInSeconds) {
    // Half a period in seconds: at 100 MHz the period is 10 ns, so the offset may run from -5 ns
    // to 5 ns. The rate must not be zero, because it is the divisor.
    const double halfPeriod = 0.5 / onboardSampleClockRate.get();
    offsetInSeconds.set(checkRange(offset, -halfPeriod, halfPeriod));
}

void checkReferenceClockGivenSampleClock(midt::CoercedReaderAccessor<ClockingTerminal>& first,
                                         midt::CoercedReaderAccessor<ClockingTerminal>& second) {
    // Two external terminals conflict even when they are the same one. The test is symmetric, so
    // swapping the arguments changes nothing except which is read first; the second is read only
    // if the first is external.
    if (isNonDefaultClockingTerminal(first.get()) && isNonDefaultClockingTerminal(second.get())) {
        raiseCoercionError(vucodes::kInvalidRefClkSrcGivenSampClkSrc, kSource, 158,
                           [](vuerr::ElaborationList&) {});
    }
}

void divideRate(midt::CoercedReaderAccessor<double>& rate,
                midt::CoercedReaderAccessor<int>& divisor,
                midt::CoercedWriterAccessor<double>& result) {
    // The quotient is not rounded: 100 MHz divided by 3 stays 33333333.33 Hz. The divisor must not
    // be zero.
    result.set(rate.get() / static_cast<double>(divisor.get()));
}

void computeLockstepTimebaseRatioFromAdc(
    midt::CoercedReaderAccessor<double>& adcSampleRate,
    midt::CoercedReaderAccessor<int>& decimationFactor,
    midt::CoercedReaderAccessor<double>& lockstepTimebaseRate,
    midt::CoercedReaderAccessor<bool>& deriveFromLockstepTimebase,
    midt::AttributeCoercedWriterAccessor<unsigned long>& numerator,
    midt::AttributeCoercedWriterAccessor<unsigned long>& denominator) {
    const double timebase = lockstepTimebaseRate.get();
    const bool derive = deriveFromLockstepTimebase.get();
    const double base = derive ? timebase : adcSampleRate.get();
    const double factor = derive ? 1.0 : static_cast<double>(decimationFactor.get());
    // The decimation factor multiplies this side instead of dividing the ADC rate, so no
    // fractional rate such as 250 MHz / 3 has to be rounded.
    numerator.setCoerced(roundedRate(timebase * factor));
    denominator.setCoerced(roundedRate(base));
}

// Here the derived rate is the numerator and the reference clock the denominator. A 250 MHz ADC
// with a decimation of 4 and a 10 MHz reference gives 250000000 to 40000000, or 6.25, which is
// 62.5 MHz over 10 MHz. Deriving from a 100 MHz Lockstep timebase gives 100000000 to 10000000,
// with no decimation applied.
void computeLockstepTimebaseRatioFromReference(
    midt::CoercedReaderAccessor<double>& adcSampleRate,
    midt::CoercedReaderAccessor<int>& decimationFactor,
    midt::CoercedReaderAccessor<double>& referenceClockRate,
    midt::CoercedReaderAccessor<bool>& deriveFromLockstepTimebase,
    midt::CoercedReaderAccessor<double>& lockstepTimebaseRate,
    midt::AttributeCoercedWriterAccessor<unsigned long>& numerator,
    midt::AttributeCoercedWriterAccessor<unsigned long>& denominator) {
    const bool derive = deriveFromLockstepTimebase.get();
    // Only the rate that is chosen gets read, and the decimation factor likewise only when the ADC
    // rate is the base.
    const double base = derive ? lockstepTimebaseRate.get() : adcSampleRate.get();
    const double factor = derive ? 1.0 : static_cast<double>(decimationFactor.get());
    numerator.setCoerced(roundedRate(base));
    denominator.setCoerced(roundedRate(referenceClockRate.get() * factor));
}

}  // namespace vusdo
