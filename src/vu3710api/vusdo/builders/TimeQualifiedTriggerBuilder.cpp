/*
 * Each resolve picks the attributes of the current trigger type, translates that type's condition
 * into a hardware qualifier, and has coerceTimeQualifier turn the time limits into sample counts.
 * Control runs from resolve through qualify, which is shared by the three time-qualified types.
 * The counts are written before the qualifier, so a failure in between leaves the old qualifier
 * standing. Other trigger types get zero counts and no qualification.
 */
#include "vusdo/builders/TimeQualifiedTriggerBuilder.h"

#include <cstdint>

#include "vusdo/builders/TriggerBuilders.h"
#include "vusdo/builders/ValueListChecks.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace vusdo {

using Qualifier = DataTriggerTimeQualifier;

// The condition and qualifier lists are paired by position, so an entry added to one needs its
// partner at the same index in the other. Only the runt lists contain None; glitch and width
// conditions lead to a real qualifier.
TimeQualifiedTriggerBuilder::TimeQualifiedTriggerBuilder(
    midt::Dependency& root, TriggerAttributes& attributes,
    midt::CoercedReaderRecruiterInterface<double>& sampleRate,
    midt::CoercedWriterRecruiterInterface<boost::optional<Qualifier>>& qualifier,
    midt::CoercedWriterRecruiterInterface<unsigned long>& minimumSamples,
    midt::CoercedWriterRecruiterInterface<unsigned long>& maximumSamples)
    : BuilderBase(root, "Time Qualified Trigger Builder"),
      triggerTypeInput(self, attributes.triggerType),
      sampleRateInput(self, sampleRate),
      glitchConditionInput(self, attributes.glitchCondition),
      glitchWidthOutput(self, attributes.glitchWidth),
      widthConditionInput(self, attributes.widthCondition),
      widthLowOutput(self, attributes.widthLowThreshold),
      widthHighOutput(self, attributes.widthHighThreshold),
      runtTimeConditionInput(self, attributes.runtTimeCondition),
      runtTimeLowOutput(self, attributes.runtTimeLowLimit),
      runtTimeHighOutput(self, attributes.runtTimeHighLimit),
      qualifierOutput(self, qualifier),
      minimumSamplesOutput(self, minimumSamples),
      maximumSamplesOutput(self, maximumSamples),
      glitchConditions{GlitchCondition::GreaterThan, GlitchCondition::LessThan},
      glitchQualifiers{Qualifier::GreaterThan, Qualifier::LessThan},
      widthConditions{WidthCondition::Within, WidthCondition::Outside},
      widthQualifiers{Qualifier::Within, Qualifier::Outside},
      runtTimeConditions{RuntTimeCondition::None, RuntTimeCondition::Within,
                         RuntTimeCondition::Outside},
      runtTimeQualifiers{Qualifier::None, Qualifier::Within, Qualifier::Outside} {}

template <typename Condition>
void TimeQualifiedTriggerBuilder::qualify(
    midt::AttributeDesiredReaderAccessor<Condition>& condition,
    const std::vector<Condition>& conditions, const std::vector<Qualifier>& qualifiers,
    midt::AttributeCoercedWriterAccessor<double>& minimumTime,
    midt::AttributeCoercedWriterAccessor<double>& maximumTime) {
    // Mapping comes first, so a condition that fails to map raises before a count or coerced limit
    // is written.
    const Qualifier qualifier = mapDesired(condition, conditions, qualifiers);
    const double sampleRate = sampleRateInput.get();
    // The qualifier crosses over as a bare number, so its enumerators must keep the values
    // coerceTimeQualifier switches on, 0 for none up to 4 for outside.
    coerceTimeQualifier(static_cast<uint32_t>(qualifier), minimumTime, minimumSamplesOutput,
                        maximumTime, maximumSamplesOutput, sampleRate);
    qualifierOutput.set(qualifier);
}

void TimeQualifiedTriggerBuilder::resolve() {
    switch (triggerTypeInput.get()) {
        case TriggerType::Width:
            qualify(widthConditionInput, widthConditions, widthQualifiers, widthLowOutput,
                    widthHighOutput);
            break;
        case TriggerType::Runt:
            qualify(runtTimeConditionInput, runtTimeConditions, runtTimeQualifiers,
                    runtTimeLowOutput, runtTimeHighOutput);
            break;
        case TriggerType::Glitch:
            // A glitch has a single width, passed as both limits. The two counts then come out
            // equal, and the qualifier decides which one is kept: greater than keeps the maximum,
            // less than the minimum.
            qualify(glitchConditionInput, glitchConditions, glitchQualifiers, glitchWidthOutput,
                    glitchWidthOutput);
            break;
        default:
            // Clearing all three nodes keeps counts from an earlier width, runt or glitch setup
            // from lingering. The time limit attributes are not touched here.
            minimumSamplesOutput.set(0);
            maximumSamplesOutput.set(0);
            qualifierOutput.set(Qualifier::None);
            break;
    }
}

}  // namespace vusdo
