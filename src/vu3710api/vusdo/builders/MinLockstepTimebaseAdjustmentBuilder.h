// The minimum timebase adjustment of Lockstep synchronisation (attribute
// 8982): one sample clock period when the user set an absolute sample clock
// offset, the attribute's default otherwise.
#pragma once

#include "midt/AttributeCoercedReaderAccessor.h"
#include "midt/AttributeCoercedWriterAccessor.h"
#include "midt/BuilderBase.h"
#include "midt/CoercedReaderAccessor.h"

namespace vusdo {

class minLockstepTimebaseAdjustmentBuilder : public midt::BuilderBase {
  public:
    minLockstepTimebaseAdjustmentBuilder(
        midt::Dependency& root,
        midt::CoercedReaderAttributeRecruiterInterface<double>& absoluteSampleClockOffset,
        midt::CoercedReaderRecruiterInterface<double>& samplePeriod,
        midt::CoercedWriterAttributeRecruiterInterface<double>& minimumAdjustment);

    void resolve() override;

  private:
    midt::AttributeCoercedReaderAccessor<double> absoluteSampleClockOffset;
    midt::CoercedReaderAccessor<double> samplePeriod;
    midt::AttributeCoercedWriterAccessor<double> minimumAdjustment;
};

}  // namespace vusdo
