// Coercion rules of the trigger settings: the level and hysteresis limits of
// each trigger type, the order of window levels and runt thresholds, the
// trigger delay in FPGA clocks, the analog trigger channel named by the
// trigger source, the trigger modifier against the number of records, and the
// sample counts of a time qualifier. Plain functions over accessors, called by
// builder adapters in parameter order (the time qualifier by the
// time-qualified trigger builder).
#pragma once

#include <cstdint>
#include <string>

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

// For one trigger type each: the checked level lies in the nominal range of
// the trigger channel. Other trigger types check nothing.
void checkTriggerLevelIfEdge(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::CoercedReaderAccessor<Interval>& nominalRange,
                             midt::AttributeDesiredReaderAccessor<double>& level);
void checkTriggerLevelIfWidth(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                              midt::CoercedReaderAccessor<Interval>& nominalRange,
                              midt::AttributeDesiredReaderAccessor<double>& level);
void checkTriggerLevelIfRunt(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::CoercedReaderAccessor<Interval>& nominalRange,
                             midt::AttributeDesiredReaderAccessor<double>& level);
void checkTriggerLevelIfGlitch(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                               midt::CoercedReaderAccessor<Interval>& nominalRange,
                               midt::AttributeDesiredReaderAccessor<double>& level);
void checkTriggerLevelIfHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                                   midt::CoercedReaderAccessor<Interval>& nominalRange,
                                   midt::AttributeDesiredReaderAccessor<double>& level);
void checkTriggerLevelIfWindow(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                               midt::CoercedReaderAccessor<Interval>& nominalRange,
                               midt::AttributeDesiredReaderAccessor<double>& level);

// A hysteresis trigger's hysteresis stays between the level and the edge of
// the nominal range on the side the slope leaves from.
void checkTriggerHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                            midt::CoercedReaderAccessor<TriggerSlope>& slope,
                            midt::CoercedReaderAccessor<Interval>& nominalRange,
                            midt::AttributeDesiredReaderAccessor<double>& level,
                            midt::AttributeDesiredReaderAccessor<double>& hysteresis);

// A window trigger's low level is not above its high level.
void checkWindowLevelOrder(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                           midt::AttributeDesiredReaderAccessor<double>& lowLevel,
                           midt::AttributeDesiredReaderAccessor<double>& highLevel);

// A runt trigger's low threshold is below its high threshold.
void checkRuntThresholdOrder(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                             midt::AttributeDesiredReaderAccessor<double>& lowThreshold,
                             midt::AttributeDesiredReaderAccessor<double>& highThreshold);

// Splits the trigger delay into whole FPGA clocks and the residual seconds.
void coerceTriggerDelay(midt::AttributeDesiredReaderAccessor<double>& delay,
                        midt::CoercedWriterAccessor<unsigned long>& delayClocks,
                        midt::CoercedReaderAccessor<double>& fpgaClockRate,
                        midt::CoercedWriterAccessor<double>& residualDelay);

// The channel number a trigger source names; 0 for any other text.
void triggerSourceToChannel(midt::CoercedReaderAccessor<std::string>& triggerSource,
                            midt::CoercedWriterAccessor<unsigned int>& channel);

// Auto triggering needs a single record.
void checkTriggerModifierRecords(midt::AttributeCoercedReaderAccessor<TriggerModifier>& modifier,
                                 midt::AttributeDesiredReaderAccessor<long>& numberOfRecords);

// The minimum and maximum pulse lengths in samples of a time qualifier
// (condition 0 none, 1 greater than, 2 less than, 3 within, 4 outside); also
// writes the times the counts stand for as the limits' coerced values.
void coerceTimeQualifier(uint32_t condition,
                         midt::AttributeCoercedWriterAccessor<double>& minimumTime,
                         midt::CoercedWriterAccessor<unsigned long>& minimumSamples,
                         midt::AttributeCoercedWriterAccessor<double>& maximumTime,
                         midt::CoercedWriterAccessor<unsigned long>& maximumSamples,
                         double sampleRate);

}  // namespace vusdo
