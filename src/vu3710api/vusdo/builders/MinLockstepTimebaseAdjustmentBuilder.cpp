/*
 * Chooses between two sources for one attribute by asking whether another attribute was set by the
 * user, not what its value is.
 */
#include "vusdo/builders/MinLockstepTimebaseAdjustmentBuilder.h"

namespace vusdo {

minLockstepTimebaseAdjustmentBuilder::minLockstepTimebaseAdjustmentBuilder(
    midt::Dependency& root,
    midt::CoercedReaderAttributeRecruiterInterface<double>& absoluteSampleClockOffset,
    midt::CoercedReaderRecruiterInterface<double>& samplePeriod,
    midt::CoercedWriterAttributeRecruiterInterface<double>& minimumAdjustment)
    : BuilderBase(root, "Min Lockstep Timebase Adjustment Builder"),
      absoluteSampleClockOffset(self, absoluteSampleClockOffset),
      samplePeriod(self, samplePeriod),
      minimumAdjustment(self, minimumAdjustment) {}

void minLockstepTimebaseAdjustmentBuilder::resolve() {
    // The offset's value is never read here. The default comes from the output attribute itself,
    // and samplePeriod is read only when the user set the offset.
    const double value = absoluteSampleClockOffset.errorInfo().isSetByUser()
                             ? samplePeriod.get()
                             : minimumAdjustment.errorInfo().getDefault();
    minimumAdjustment.setCoerced(value);
}

}  // namespace vusdo
