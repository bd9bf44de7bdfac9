/*
 * Picks one optional slope from the trigger type and from the single slope or polarity attribute
 * that this type uses. The constructor fills the accepted lists, and resolve passes them to
 * checkValueInList or mapDesired before its one write to the output. An unacceptable value in an
 * attribute that the current type does not use therefore raises nothing.
 */
#include "vusdo/builders/TriggerSlopeBuilder.h"

#include "vusdo/builders/ValueListChecks.h"
#include "vusdo/session/DeviceAttributeGroups.h"

namespace vusdo {

TriggerSlopeBuilder::TriggerSlopeBuilder(
    midt::Dependency& root, TriggerAttributes& attributes,
    midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
    midt::CoercedWriterRecruiterInterface<boost::optional<TriggerSlope>>& output)
    : BuilderBase(root, "Trigger Slope Builder"),
      triggerTypeInput(self, triggerType),
      slopeInput(self, attributes.triggerSlope),
      glitchPolarityInput(self, attributes.glitchPolarity),
      widthPolarityInput(self, attributes.widthPolarity),
      runtPolarityInput(self, attributes.runtPolarity),
      slopeOutput(self, output) {
    digitalSlopes = {TriggerSlope::Positive, TriggerSlope::Negative};
    // Copied before Either exists in a list, so Either is rejected for edge, hysteresis and
    // digital triggers.
    edgeSlopes = digitalSlopes;
    polaritySlopes = digitalSlopes;
    polaritySlopes.push_back(TriggerSlope::Either);
    // Must keep the order and length of polaritySlopes: WidthPolarity::Negative is at index 1 and
    // so gives polaritySlopes[1], Negative. An entry added to just one list makes mapDesired raise
    // its size error.
    glitchPolarities = {GlitchPolarity::Positive, GlitchPolarity::Negative, GlitchPolarity::Either};
    widthPolarities = {WidthPolarity::Positive, WidthPolarity::Negative, WidthPolarity::Either};
    runtPolarities = {RuntPolarity::Positive, RuntPolarity::Negative, RuntPolarity::Either};
}

void TriggerSlopeBuilder::resolve() {
    boost::optional<TriggerSlope> slope;
    switch (triggerTypeInput.get()) {
        case TriggerType::Edge:
        case TriggerType::Hysteresis:
            checkValueInList(slopeInput, edgeSlopes);
            slope = slopeInput.getDesired();
            break;
        case TriggerType::Digital:
            checkValueInList(slopeInput, digitalSlopes);
            slope = slopeInput.getDesired();
            break;
        case TriggerType::Width:
            slope = mapDesired(widthPolarityInput, widthPolarities, polaritySlopes);
            break;
        case TriggerType::Runt:
            slope = mapDesired(runtPolarityInput, runtPolarities, polaritySlopes);
            break;
        case TriggerType::Glitch:
            slope = mapDesired(glitchPolarityInput, glitchPolarities, polaritySlopes);
            break;
        // The slope stays empty and is still written below, which replaces a slope set for an
        // earlier type.
        default:
            break;
    }
    slopeOutput.set(slope);
}

}  // namespace vusdo
