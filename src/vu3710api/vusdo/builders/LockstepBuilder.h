// Coercion rules of the Lockstep trigger-clock synchronisation: the sample
// clock period, the split of the Lockstep divisor into high and low clocks,
// the exclusion of Lockstep triggers and an external sample clock, the record
// padding, the minimum start-to-reference holdoff and the pipeline delay in
// whole quanta. Plain functions over accessors, called by builder adapters in
// parameter order.
#pragma once

#include <string>

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"

namespace vusdo {

// The sample clock period 1 / onboard rate; a rate of zero is refused.
void coerceSampleClockPeriod(midt::CoercedReaderAccessor<double>& onboardSampleClockRate,
                             midt::AttributeCoercedWriterAccessor<double>& samplePeriod);

// Splits the divisor D into floor(p x D) high clocks and the rest low clocks,
// p being the high fraction in [0, 0.99].
void coerceLockstepDutyCycle(midt::AttributeCoercedReaderAccessor<unsigned int>& divisor,
                             midt::AttributeDesiredReaderAccessor<double>& highFraction,
                             midt::CoercedWriterAccessor<unsigned int>& positiveDutyCycle,
                             midt::CoercedWriterAccessor<unsigned int>& negativeDutyCycle);

// A Lockstep-synchronised reference or start trigger cannot run on an
// external sample clock.
void checkLockstepTriggerClockSource(
    midt::CoercedReaderAccessor<bool>& referenceTriggerIsLockstep,
    midt::CoercedReaderAccessor<bool>& startTriggerIsLockstep,
    midt::CoercedReaderAccessor<bool>& externalSampleClockInUse,
    midt::AttributeDesiredReaderAccessor<std::string>& timebaseSource);

// The samples a Lockstep-synchronised reference trigger pads each record with.
void computeRecordPadding(midt::CoercedReaderAccessor<bool>& referenceTriggerIsLockstep,
                          midt::CoercedReaderAccessor<unsigned int>& lockstepDivisor,
                          midt::CoercedReaderAccessor<int>& decimationFactor,
                          midt::CoercedReaderAccessor<int>& samplesPerFpgaClockPerChannel,
                          midt::CoercedWriterAccessor<unsigned long>& recordPadding);

// The start-to-reference holdoff Lockstep synchronisation uses (attribute
// 8638): at least the pretrigger samples' time and the ready time.
void computeLockstepStartToRefHoldoff(
    midt::CoercedReaderAccessor<double>& sampleRate,
    midt::CoercedReaderAccessor<double>& fpgaClockRate,
    midt::CoercedReaderAccessor<double>& startToRefHoldoff,
    midt::CoercedReaderAccessor<unsigned long>& pretriggerSamples,
    midt::CoercedReaderAccessor<unsigned int>& readyCycles,
    midt::AttributeCoercedWriterAccessor<double>& lockstepHoldoff);

// The pipeline delay attribute becomes a whole number of quanta that covers
// the pipeline delay with a 50 % margin, and must not exceed the maximum.
void checkLockstepPipelineDelay(midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                midt::CoercedReaderAccessor<double>& pipelineDelay,
                                midt::AttributeCoercedReaderAccessor<unsigned int>& quantum,
                                midt::AttributeCoercedReaderAccessor<unsigned int>& maximum,
                                midt::AttributeCoercedWriterAccessor<unsigned int>& delay);

}  // namespace vusdo
