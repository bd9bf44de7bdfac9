/*
 * Passes the offset to the hardware's timebase adjustment when the clocking allows it. Two guards
 * in resolve decide that, and the offset is read only after both have let it through.
 */
#include "vusdo/builders/AbsoluteSampleClockOffsetCommitBuilder.h"

#include <cstdint>

namespace vusdo {

namespace {

constexpr int32_t kNoReferenceClock = 1;

}  // namespace

AbsoluteSampleClockOffsetCommitBuilder::AbsoluteSampleClockOffsetCommitBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<double>& offsetSeconds,
    midt::CoercedReaderRecruiterInterface<ClockingTerminal>& referenceClockSource,
    midt::CoercedReaderRecruiterInterface<bool>& externalSampleClockInUse)
    : BuilderBase(root, "Absolute Sample Clock Offset Commit Builder"),
      hardware(&hardware),
      offsetSeconds(self, offsetSeconds),
      referenceClockSource(self, referenceClockSource),
      externalSampleClockInUse(self, externalSampleClockInUse) {}

void AbsoluteSampleClockOffsetCommitBuilder::resolve() {
    if (externalSampleClockInUse.get()) return;
    // Like the guard above, this returns without any hardware call, so an adjustment made by an
    // earlier resolve is not undone here.
    if (static_cast<int32_t>(referenceClockSource.get()) == kNoReferenceClock) return;
    hardware->adjustTimebase(true, offsetSeconds.get());
}

}  // namespace vusdo
