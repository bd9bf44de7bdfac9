/*
 * Links the builder to the clock sources and rates at construction, then reads them and hands them
 * to the hardware in a single call when resolved. The hardware is held by plain pointer, so it
 * must outlive the builder.
 */
#include "vusdo/builders/ClockingCommitBuilder.h"

#include <cstdint>

namespace vusdo {

ClockingCommitBuilder::ClockingCommitBuilder(
    midt::Dependency& root, HardwareInterface& hardware,
    midt::CoercedReaderRecruiterInterface<ClockingTerminal>& referenceSource,
    midt::CoercedReaderRecruiterInterface<double>& referenceRate,
    midt::CoercedReaderRecruiterInterface<ClockingTerminal>& sampleSource,
    midt::CoercedReaderRecruiterInterface<double>& sampleRate)
    : InvalidatableBuilder(root, "Clocking Commit Builder"),
      hardware(&hardware),
      referenceSource(self, referenceSource),
      referenceRate(self, referenceRate),
      sampleSource(self, sampleSource),
      sampleRate(self, sampleRate) {}

void ClockingCommitBuilder::resolve() {
    // The call takes both sources before both rates, unlike the constructor; swapping the two
    // rates would still compile.
    hardware->commitClockSettings(static_cast<int32_t>(referenceSource.get()),
                                  static_cast<int32_t>(sampleSource.get()), referenceRate.get(),
                                  sampleRate.get());
}

}  // namespace vusdo
