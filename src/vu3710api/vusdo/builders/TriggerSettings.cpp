/*
 * Derives trigger settings from attributes and other computed nodes, one independent function per
 * rule. No state is kept between calls: values arrive through reader accessors and leave through
 * writer accessors, and the caller's wiring decides which result feeds which rule. Where a rule
 * replaces or computes an attribute's value, it also writes the coerced value so that the
 * attribute shows what is in use.
 */
#include "vusdo/builders/TriggerSettings.h"

#include <algorithm>
#include <cmath>

#include "vusdo/builders/NumericCast.h"

namespace vusdo {

// The comparison is exact and case-sensitive. Text that matches none of the special names counts
// as a terminal and is not validated here, so a misspelt name becomes a digital trigger.
void mapTriggerSourceToKind(midt::AttributeDesiredReaderAccessor<std::string>& source,
                            midt::CoercedWriterAccessor<TriggerType>& kind) {
    const std::string text = source.getDesired();
    if (text.empty() || text == "VAL_IMMEDIATE" || text == "VAL_NO_SOURCE") {
        kind.set(TriggerType::Immediate);
    } else if (text == "VAL_SW_TRIG_FUNC") {
        kind.set(TriggerType::Software);
    } else {
        kind.set(TriggerType::Digital);
    }
}

void selectRouteSourceTerminal(midt::CoercedReaderAccessor<std::string>& source,
                               midt::CoercedReaderAccessor<TriggerType>& kind,
                               midt::CoercedWriterAccessor<std::string>& terminal) {
    // The source is read only for a digital trigger; for other kinds the empty text replaces
    // whatever name the source holds.
    terminal.set(kind.get() == TriggerType::Digital ? source.get() : std::string());
}

void applyTriggerDacOverride(midt::AttributeCoercedWriterAccessor<int>& dac,
                             midt::CoercedReaderAccessor<int>& computedLevel,
                             midt::CoercedWriterAccessor<int>& level) {
    // The decision rests on whether the user set the attribute, not on its value, so a code of 0
    // works as an override too. The computed level is not read on this path.
    if (dac.errorInfo().isSetByUser()) {
        level.set(dac.getDesired());
        return;
    }
    const int computed = computedLevel.get();
    level.set(computed);
    dac.setCoerced(computed);
}

void computeHighResolutionTrigger(midt::AttributeCoercedWriterAccessor<bool>& tdcEnable,
                                  midt::CoercedReaderAccessor<TriggerType>& triggerType,
                                  midt::CoercedWriterAccessor<bool>& highResolution) {
    bool allowed = false;
    switch (triggerType.get()) {
        case TriggerType::Edge:
        case TriggerType::Hysteresis:
        case TriggerType::Window:
        case TriggerType::Glitch:
        case TriggerType::Width:
        case TriggerType::Runt:
            allowed = true;
            break;
        default:
            break;
    }
    // The user's wish counts only for the listed types. With another type, a requested true is
    // coerced to false, and the attribute and the output node agree.
    const bool result = allowed && tdcEnable.getDesired();
    tdcEnable.setCoerced(result);
    highResolution.set(result);
}

void computeTriggerHysteresis(midt::CoercedReaderAccessor<TriggerType>& triggerType,
                              midt::CoercedReaderAccessor<Interval>& nominalRange,
                              midt::AttributeDesiredReaderAccessor<double>& hysteresis,
                              midt::CoercedWriterAccessor<double>& hysteresisInUse,
                              midt::CoercedReaderAccessor<double>& defaultFraction) {
    switch (triggerType.get()) {
        case TriggerType::Edge:
        case TriggerType::Width:
        case TriggerType::Glitch: {
            const Interval range = nominalRange.get();
            // The fraction applies to the full span, not to one side: a range of -5 to 5 and a
            // fraction of 0.02 give 0.2.
            hysteresisInUse.set(defaultFraction.get() * (range.maximum - range.minimum));
            break;
        }
        case TriggerType::Hysteresis:
            hysteresisInUse.set(hysteresis.getDesired());
            break;
        // Window and runt triggers also end here, so the node is not written for them.
        default:
            break;
    }
}

void computeMinimumRefToRefHoldoff(midt::CoercedReaderAccessor<bool>& highResolution,
                                   midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                   midt::CoercedReaderAccessor<unsigned int>& rearmCycles,
                                   midt::CoercedReaderAccessor<unsigned int>& minimumCycles,
                                   midt::CoercedWriterAccessor<double>& minimumHoldoff) {
    unsigned int cycles = minimumCycles.get();
    // Taking the larger value keeps the general minimum in force when the rearm time is shorter.
    // With a minimum of 10 cycles and a rearm of 40 at 200 MHz, the holdoff is 200 ns instead of
    // 50 ns.
    if (highResolution.get()) cycles = std::max(cycles, rearmCycles.get());
    minimumHoldoff.set(static_cast<double>(cycles) / fpgaClockRate.get());
}

void computeAutoTriggerWaits(midt::CoercedReaderAccessor<double>& fpgaClockRate,
                             midt::CoercedReaderAccessor<double>& longWait,
                             midt::CoercedReaderAccessor<double>& shortWait,
                             midt::CoercedWriterAccessor<unsigned int>& longWaitClocks,
                             midt::CoercedWriterAccessor<unsigned int>& shortWaitClocks) {
    const double rate = fpgaClockRate.get();
    // Rounding up keeps the wait from being shorter than asked: 2.4 clocks become 3. This node is
    // set before the short wait is converted, so an overflow in the short wait leaves the new long
    // wait in place.
    longWaitClocks.set(truncateToUInt32(std::ceil(longWait.get() * rate)));
    shortWaitClocks.set(truncateToUInt32(std::ceil(shortWait.get() * rate)));
}

void computeConnectorAlignmentDelay(midt::CoercedReaderAccessor<double>& connectorDelay,
                                    midt::CoercedReaderAccessor<unsigned int>& pipelinedStages,
                                    midt::CoercedReaderAccessor<double>& fpgaClockRate,
                                    midt::CoercedReaderAccessor<double>& bandwidthDelay,
                                    midt::AttributeCoercedWriterAccessor<double>& alignmentDelay) {
    // Stages are turned into seconds through the clock rate before adding: 4 stages at 200 MHz
    // contribute 20 ns. The attribute's desired value is not consulted.
    alignmentDelay.setCoerced(connectorDelay.get() + bandwidthDelay.get() +
                              static_cast<double>(pipelinedStages.get()) / fpgaClockRate.get());
}

}  // namespace vusdo
