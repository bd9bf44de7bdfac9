// Turns the condition of a width, runt or glitch trigger into the time
// qualifier of the trigger hardware, and that trigger type's time limits into
// minimum and maximum pulse lengths in samples.
#pragma once

#include <boost/optional.hpp>
#include <vector>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/AttributeDesiredReaderAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/DataTriggerTimeQualifier.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

struct TriggerAttributes;

class TimeQualifiedTriggerBuilder : public midt::BuilderBase {
  public:
    // Reads the coerced trigger type and the condition and limit attributes
    // of the three time-qualified trigger types from the trigger attribute
    // group (which must outlive the builder), the sample rate from its node,
    // and writes the three qualifier nodes.
    TimeQualifiedTriggerBuilder(
        midt::Dependency& root, TriggerAttributes& attributes,
        midt::CoercedReaderRecruiterInterface<double>& sampleRate,
        midt::CoercedWriterRecruiterInterface<boost::optional<DataTriggerTimeQualifier>>& qualifier,
        midt::CoercedWriterRecruiterInterface<unsigned long>& minimumSamples,
        midt::CoercedWriterRecruiterInterface<unsigned long>& maximumSamples);

    // Errors of the condition mapping and of the time-qualifier coercion pass
    // on; the qualifier node then keeps its value.
    void resolve() override;

  private:
    // Maps the condition, has the limits coerced into sample counts and
    // publishes the qualifier.
    template <typename Condition>
    void qualify(midt::AttributeDesiredReaderAccessor<Condition>& condition,
                 const std::vector<Condition>& conditions,
                 const std::vector<DataTriggerTimeQualifier>& qualifiers,
                 midt::AttributeCoercedWriterAccessor<double>& minimumTime,
                 midt::AttributeCoercedWriterAccessor<double>& maximumTime);

    midt::CoercedReaderAccessor<TriggerType> triggerTypeInput;
    midt::CoercedReaderAccessor<double> sampleRateInput;
    midt::AttributeDesiredReaderAccessor<GlitchCondition> glitchConditionInput;
    midt::AttributeCoercedWriterAccessor<double> glitchWidthOutput;
    midt::AttributeDesiredReaderAccessor<WidthCondition> widthConditionInput;
    midt::AttributeCoercedWriterAccessor<double> widthLowOutput;
    midt::AttributeCoercedWriterAccessor<double> widthHighOutput;
    midt::AttributeDesiredReaderAccessor<RuntTimeCondition> runtTimeConditionInput;
    midt::AttributeCoercedWriterAccessor<double> runtTimeLowOutput;
    midt::AttributeCoercedWriterAccessor<double> runtTimeHighOutput;
    midt::CoercedWriterAccessor<boost::optional<DataTriggerTimeQualifier>> qualifierOutput;
    midt::CoercedWriterAccessor<unsigned long> minimumSamplesOutput;
    midt::CoercedWriterAccessor<unsigned long> maximumSamplesOutput;
    // Conditions and the qualifiers they stand for, by position.
    std::vector<GlitchCondition> glitchConditions;
    std::vector<DataTriggerTimeQualifier> glitchQualifiers;
    std::vector<WidthCondition> widthConditions;
    std::vector<DataTriggerTimeQualifier> widthQualifiers;
    std::vector<RuntTimeCondition> runtTimeConditions;
    std::vector<DataTriggerTimeQualifier> runtTimeQualifiers;
};

}  // namespace vusdo
