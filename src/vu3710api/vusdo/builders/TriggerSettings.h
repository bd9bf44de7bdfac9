// Rules that derive the trigger settings the commit programs: the kind and
// route terminal of the start, advance and arm-reference trigger sources, the
// trigger level DAC overrides, high-resolution triggering, the hysteresis in
// use, the minimum reference-to-reference holdoff, the auto-trigger waits in
// FPGA clocks and the connector alignment delay. Plain functions over
// accessors, called by builder adapters in parameter order.
#pragma once

#include <string>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// The trigger kind of a source as the user wrote it: immediate (6) for "",
// "VAL_IMMEDIATE" and "VAL_NO_SOURCE", software (1004) for "VAL_SW_TRIG_FUNC",
// digital (1002) for a terminal name.
void mapTriggerSourceToKind(midt::AttributeDesiredReaderAccessor<std::string>& source,
                            midt::CoercedWriterAccessor<TriggerType>& kind);

// The terminal the trigger's route starts from: the source for a digital
// (terminal) trigger, "" otherwise.
void selectRouteSourceTerminal(midt::CoercedReaderAccessor<std::string>& source,
                               midt::CoercedReaderAccessor<TriggerType>& kind,
                               midt::CoercedWriterAccessor<std::string>& terminal);

// A trigger level code: the DAC attribute's value when the user set it, else
// the computed code, which the attribute then shows as its coerced value.
void applyTriggerDacOverride(midt::AttributeCoercedWriterAccessor<int>& dac,
                             midt::CoercedReaderAccessor<int>& computedLevel,
                             midt::CoercedWriterAccessor<int>& level);

// High-resolution (TDC) triggering, for the analog trigger types only.
void computeHighResolutionTrigger(midt::AttributeCoercedWriterAccessor<bool>& tdcEnable,
                                  midt::CoercedReaderAccessor<TriggerType>& triggerType,
                                  midt::CoercedWriterAccessor<bool>& highResolution);

// The hysteresis in use: a fraction of the nominal range for edge, width and
// glitch triggers, the user's hysteresis for a hysteresis trigger; other
// trigger types leave it as it is.
void computeTriggerHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                              midt::CoercedReaderAccessor<Interval>& nominalRange,
                              midt::AttributeDesiredReaderAccessor<double>& hysteresis,
                              midt::CoercedWriterAccessor<double>& hysteresisInUse,
                              midt::CoercedReaderAccessor<double>& defaultFraction);

// The minimum reference-to-reference holdoff in seconds; high-resolution
// triggering needs at least the interpolator's rearm time.
void computeMinimumRefToRefHoldoff(midt::CoercedReaderAccessor<bool>& highResolution,
                                   midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                   midt::CoercedReaderAccessor<unsigned int>& rearmCycles,
                                   midt::CoercedReaderAccessor<unsigned int>& minimumCycles,
                                   midt::CoercedWriterAccessor<double>& minimumHoldoff);

// The auto-trigger waits in FPGA clocks, rounded up; a wait that does not fit
// 32 bits raises boost::numeric::positive_overflow.
void computeAutoTriggerWaits(midt::CoercedReaderAccessor<double>& fpgaClockRate,
                             midt::CoercedReaderAccessor<double>& longWait,
                             midt::CoercedReaderAccessor<double>& shortWait,
                             midt::CoercedWriterAccessor<unsigned int>& longWaitClocks,
                             midt::CoercedWriterAccessor<unsigned int>& shortWaitClocks);

// The connector alignment delay: connector and bandwidth delays plus the
// pipeline stages' time.
void computeConnectorAlignmentDelay(midt::CoercedReaderAccessor<double>& connectorDelay,
                                    midt::CoercedReaderAccessor<unsigned int>& pipelinedStages,
                                    midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                    midt::CoercedReaderAccessor<double>& bandwidthDelay,
                                    midt::AttributeCoercedWriterAccessor<double>& alignmentDelay);

}  // namespace vusdo
