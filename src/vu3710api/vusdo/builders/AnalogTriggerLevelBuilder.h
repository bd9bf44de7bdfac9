// Turns the analog trigger thresholds of the selected trigger type into the
// left-aligned ADC codes the trigger hardware compares against, and shows the
// voltages those codes realise as the threshold attributes' coerced values.
#pragma once

#include <cstdint>

#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"
#include "midt/CoercedWriterAccessor.h"
#include "vusdo/builders/Interval.h"
#include "vusdo/session/AttributeEnumerations.h"

namespace vusdo {

class AnalogTriggerLevelBuilder : public midt::BuilderBase {
  public:
    // What the builder reads and writes, in member order.
    struct Wiring {
        midt::CoercedReaderRecruiterInterface<TriggerType>& triggerType;
        midt::CoercedReaderRecruiterInterface<TriggerSlope>& slope;
        midt::CoercedReaderRecruiterInterface<double>& hysteresis;
        midt::CoercedReaderRecruiterInterface<Interval>& actualRange;
        midt::CoercedReaderRecruiterInterface<unsigned int>& resolutionBits;
        midt::CoercedWriterAttributeRecruiterInterface<double>& level;
        midt::CoercedWriterAttributeRecruiterInterface<double>& hysteresisAttribute;
        midt::CoercedWriterAttributeRecruiterInterface<double>& windowLowLevel;
        midt::CoercedWriterAttributeRecruiterInterface<double>& windowHighLevel;
        midt::CoercedWriterAttributeRecruiterInterface<double>& runtLowThreshold;
        midt::CoercedWriterAttributeRecruiterInterface<double>& runtHighThreshold;
        midt::CoercedWriterRecruiterInterface<int>& lowLevelCode;
        midt::CoercedWriterRecruiterInterface<int>& highLevelCode;
    };

    // A threshold as the hardware realises it.
    struct Quantized {
        int32_t code;  // left-aligned in 32 bits
        double volts;
    };

    AnalogTriggerLevelBuilder(midt::Dependency& root, const Wiring& wiring);

    void resolve() override;

    // The code of a threshold in the trigger channel's actual range at the
    // trigger resolution (a signed word of that many bits, rounded toward
    // zero, saturating), and the voltage the code stands for.
    Quantized quantizeTriggerLevel(double volts) const;

  private:
    midt::CoercedReaderAccessor<TriggerType> triggerType;
    midt::CoercedReaderAccessor<TriggerSlope> slope;
    midt::CoercedReaderAccessor<double> hysteresis;
    midt::CoercedReaderAccessor<Interval> actualRange;
    midt::CoercedReaderAccessor<unsigned int> resolutionBits;
    midt::AttributeCoercedWriterAccessor<double> level;
    midt::AttributeCoercedWriterAccessor<double> hysteresisAttribute;
    midt::AttributeCoercedWriterAccessor<double> windowLowLevel;
    midt::AttributeCoercedWriterAccessor<double> windowHighLevel;
    midt::AttributeCoercedWriterAccessor<double> runtLowThreshold;
    midt::AttributeCoercedWriterAccessor<double> runtHighThreshold;
    midt::CoercedWriterAccessor<int> lowLevelCode;
    midt::CoercedWriterAccessor<int> highLevelCode;
};

}  // namespace vusdo
