// Fetch destination over one block of the caller's memory: the waveforms lie
// back to back, numSamples * multiplier elements apart, and the records are the
// caller's array. Owns none of that memory. A fetch into it moves the read
// pointers, unless it was made to keep them.
#pragma once

#include "entrypoints/FetchDestination.h"

namespace vuscopecommon {

class tFlatBuffer final : public iFetchDestination {
  public:
    tFlatBuffer(ViSession session, int32_t sampleType, void* samples, WaveformInfoRecord* info,
                bool keepsReadPointers = false) noexcept
        : session_(session),
          sampleType_(sampleType),
          samples_(samples),
          info_(info),
          keepsReadPointers_(keepsReadPointers) {}

    // numChannels is not used. A pointer vector that cannot grow gives
    // 0xBFFF003C (no error information); a negative numWaveforms counts as 0.
    ViStatus prepare(int32_t numChannels, uint64_t numSamples, int32_t numWaveforms,
                     int32_t multiplier, SamplePointers& pointers,
                     WaveformInfoRecord** info) override;
    void finish(ViStatus) override {}
    bool keepsReadPointers() const override { return keepsReadPointers_; }

    ViSession session() const noexcept { return session_; }
    int32_t sampleType() const noexcept { return sampleType_; }

  private:
    ViSession session_;
    int32_t sampleType_;
    void* samples_;
    WaveformInfoRecord* info_;
    bool keepsReadPointers_;
};

}  // namespace vuscopecommon
