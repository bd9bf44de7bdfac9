// A fetch destination that takes no sample, only the count a fetch would
// deliver: the fetch then reads nothing and moves no read pointer, and the
// device answers the size of the window its fetch computes, or refuses the
// request as that fetch would.
#pragma once

#include <vector>

#include "entrypoints/FetchDestination.h"

namespace vuscopecommon {

class tWindowSizeQuery final : public iFetchDestination {
  public:
    // One information record per waveform, no sample memory; kOutOfMemory
    // when the records cannot be made.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, SamplePointers& pointers,
                     WaveformInfoRecord** info) override;
    void finish(ViStatus) override {}
    bool takesSizesOnly() const override { return true; }
    // The samples the fetch of the first waveform delivers (0 before an answer).
    uint32_t firstCount() const noexcept;

  private:
    std::vector<WaveformInfoRecord> records_;
};

}  // namespace vuscopecommon
