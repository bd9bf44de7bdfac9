// The slope the reference trigger is programmed with: the trigger slope of an
// edge, hysteresis or digital trigger, the slope a width, runt or glitch
// trigger's polarity stands for, or none for the other trigger types.
#pragma once

#include <boost/optional.hpp>
#include <vector>

#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct TriggerAttributes;

class TriggerSlopeBuilder : public midt::BuilderBase {
  public:
    // Reads the trigger slope and the glitch, width and runt polarity
    // attributes of the trigger attribute group (which must outlive the
    // builder), the trigger type from its node, and writes the slope node.
    TriggerSlopeBuilder(midt::Dependency& root, TriggerAttributes& attributes,
                        midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType,
                        midt::CoercedWriterRecruiterInterface<boost::optional<TriggerSlope>>& output);

    // Checks the attribute the trigger type uses and writes the slope once;
    // a rejected value raises 0xBFFA9126 and leaves the output as it was.
    void resolve() override;

  private:
    midt::CoercedReaderAccessor<TriggerType> triggerTypeInput;
    midt::AttributeDesiredReaderAccessor<TriggerSlope> slopeInput;
    // The slope of each polarity, by position: positive, negative, either.
    std::vector<TriggerSlope> polaritySlopes;
    std::vector<TriggerSlope> digitalSlopes;
    std::vector<TriggerSlope> edgeSlopes;
    midt::AttributeDesiredReaderAccessor<GlitchPolarity> glitchPolarityInput;
    std::vector<GlitchPolarity> glitchPolarities;
    midt::AttributeDesiredReaderAccessor<WidthPolarity> widthPolarityInput;
    std::vector<WidthPolarity> widthPolarities;
    midt::AttributeDesiredReaderAccessor<RuntPolarity> runtPolarityInput;
    std::vector<RuntPolarity> runtPolarities;
    midt::CoercedWriterAccessor<boost::optional<TriggerSlope>> slopeOutput;
};

}  // namespace vusdo
