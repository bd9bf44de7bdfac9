#include "vusdo/builders/LockstepBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "atat/ranges/DefaultComparison.h"
#include "codes/DeviceStatusCodes.h"
#include "vusdo/builders/CoercionCodes.h"
#include "vusdo/builders/CoercionError.h"
#include "vusdo/builders/NumericCast.h"
#include "vusdo/builders/utilities.h"
#include "vusdo/session/DeviceAttributeIdentifiers.h"

namespace vusdo {

namespace {

constexpr const char* kSource = "vusdo/builders/LockstepBuilder";

constexpr double kMaximumHighFraction = 0.99;

// The raise site of the record padding's divisor check.
constexpr uint32_t kRecordPaddingLine = 98;
// The raise site of the duty cycle's divisor check, between the sample clock
// period's (217) and the trigger clock source's (385); fixed like them, so an
// edit of this file does not move it.
constexpr uint32_t kDutyCycleDivisorLine = 236;

}  // namespace

void coerceSampleClockPeriod(midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                             midt::AttributeCoercedWriterAccessor<double>& samplePeriod) {
    const double rate = onboardSampleClockRate.get();
    if (atat::DefaultComparison<double>::compare(rate, 0.0) == 0) {
        raiseInvalidValue(kSource, 217, [](vuerr::ElaborationList&) {});
    }
    samplePeriod.setCoerced(1.0 / rate);
}

void coerceLockstepDutyCycle(midt::AttributeCoercedReaderAccessor<unsigned int>& divisor,
                             midt::AttributeDesiredReaderAccessor<double>& highFraction,
                             midt::CoercedWriterAccessor<unsigned int>& positiveDutyCycle,
                             midt::CoercedWriterAccessor<unsigned int>& negativeDutyCycle) {
    const double fraction = checkRange(highFraction, 0.0, kMaximumHighFraction);
    const uint32_t clocks = divisor.getCoerced();
    // A divisor of 0 leaves the trigger clock without a period, and the record
    // timing that divides by it without a time unit.
    if (clocks == 0) {
        raiseInvalidValue(kSource, kDutyCycleDivisorLine, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(divisor).addUsageUInt32("kUsageTypeInvalidValue", clocks);
        });
    }
    // A fraction a hair below 0 passes the tolerant range check; it must not
    // floor to -1 high clocks (and wrap both counts).
    const double high = std::floor(std::max(fraction, 0.0) * clocks);
    const auto positive = static_cast<uint32_t>(static_cast<int64_t>(high));
    positiveDutyCycle.set(positive);
    negativeDutyCycle.set(clocks - positive);
}

void checkLockstepTriggerClockSource(
    midt::CoercedReaderAccessor<bool>& referenceTriggerIsLockstep,
    midt::CoercedReaderAccessor<bool>& startTriggerIsLockstep,
    midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
    midt::AttributeDesiredReaderAccessor<std::string>& timebaseSource) {
    if (!(referenceTriggerIsLockstep.get() || startTriggerIsLockstep.get())) return;
    if (!externalSampleClockInUse.get()) return;
    const std::string source = timebaseSource.getDesired();
    raiseCoercionError(
        vucodes::kLockstepTriggerClockSource, kSource, 385,
        [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(timebaseSource)
                .addUsageString("kUsageTypeInvalidValue", source.c_str());
        });
}

void computeRecordPadding(midt::CoercedReaderAccessor<bool>& referenceTriggerIsLockstep,
                          midt::CoercedReaderAccessor<unsigned int>& lockstepDivisor,
                          midt::CoercedReaderAccessor<int>& decimationFactor,
                          midt::CoercedReaderAccessor<int>& samplesPerFpgaClockPerChannel,
                          midt::CoercedWriterAccessor<unsigned long>& recordPadding) {
    if (!referenceTriggerIsLockstep.get()) {
        recordPadding.set(0);
        return;
    }
    const auto samplesPerClock = static_cast<uint32_t>(samplesPerFpgaClockPerChannel.get());
    const uint32_t samples = samplesPerClock * lockstepDivisor.get();
    // With an external sample clock the decimation is the user's timebase
    // divisor, whose own check may run after this rule: refuse a divisor
    // below 1 here too instead of dividing by it, naming that setting.
    const int decimation = decimationFactor.get();
    if (decimation < 1) {
        raiseInvalidValue(kSource, kRecordPaddingLine, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(VUSCOPE_ATTR_SAMP_CLK_TIMEBASE_DIV)
                .addUsageInt32("kUsageTypeInvalidValue", decimation)
                .addUsageInt32("kUsageTypeMinValue", 1);
        });
    }
    const uint32_t decimated = samples / static_cast<uint32_t>(decimation);
    recordPadding.set(uint64_t{2} * decimated);
}

void computeLockstepStartToRefHoldoff(
    midt::CoercedReaderAccessor<double>& sampleRate,
    midt::CoercedReaderAccessor<double>& fpgaClockRate,
    midt::CoercedReaderAccessor<double>& startToRefHoldoff,
    midt::CoercedReaderAccessor<unsigned long>& pretriggerSamples,
    midt::CoercedReaderAccessor<unsigned int>& readyCycles,
    midt::AttributeCoercedWriterAccessor<double>& lockstepHoldoff) {
    const double minimum = static_cast<double>(pretriggerSamples.get()) / sampleRate.get() +
                           static_cast<double>(readyCycles.get()) / fpgaClockRate.get();
    lockstepHoldoff.setCoerced(std::max(startToRefHoldoff.get(), minimum));
}

void checkLockstepPipelineDelay(midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                midt::CoercedReaderAccessor<double>& pipelineDelay,
                                midt::AttributeCoercedReaderAccessor<unsigned int>& quantum,
                                midt::AttributeCoercedReaderAccessor<unsigned int>& maximum,
                                midt::AttributeCoercedWriterAccessor<unsigned int>& delay) {
    const uint32_t limit = maximum.getCoerced();
    // Computed in 64 bits: one quantum above a count near 2^32 must not wrap
    // to a small requirement that every delay meets.
    uint64_t required = 0;
    const double seconds = pipelineDelay.get();
    if (seconds > 0.0) {
        // A 50 % margin, in FPGA clocks.
        const uint64_t clocks = truncateToUInt32(std::ceil(fpgaClockRate.get() * seconds * 1.5));
        // The quantum and the delay are read-only: their values are their defaults.
        const uint64_t step = std::max<uint64_t>(quantum.errorInfo().getDefault(), 1);
        required = (clocks / step + 1) * step;
    }
    const uint32_t configured = delay.errorInfo().getDefault();
    const uint64_t coerced = std::max<uint64_t>(configured, required);
    delay.setCoerced(static_cast<uint32_t>(std::min<uint64_t>(coerced, UINT32_MAX)));
    if (coerced > limit) {
        raiseInvalidValue(kSource, 131, [&](vuerr::ElaborationList& list) {
            list.addAttributeInfo(delay);
            if (required <= UINT32_MAX) {
                list.addUsageUInt32("kUsageTypeInvalidValue", static_cast<uint32_t>(required));
            } else {
                list.addUsageUInt64("kUsageTypeInvalidValue", required);
            }
            list.addUsageUInt32("kUsageTypeMaxValue", limit);
        });
    }
}

}  // namespace vusdo
