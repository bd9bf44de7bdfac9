// Fetch destination over one waveform object of the graphical environment
// and the caller's information cluster.
#pragma once

#include "entrypoints/WDTNBuffer.h"

namespace vuscopecommon {

class tWDTBuffer final : public tWDTNBuffer<1> {
  public:
    tWDTBuffer(ViSession session, int32_t sampleType, int32_t timestampMode, WsObject* waveform,
               HostWaveformInfo* info) noexcept
        : tWDTNBuffer<1>(session, sampleType, timestampMode, waveform, info) {}

    // Resizes the waveform and takes its sample storage; a fetch of no
    // waveform binds nothing.
    ViStatus bindWaveforms(int32_t samples, size_t count, SamplePointers& pointers) override;
    // Unbound after a failure: the waveform is emptied and only the cluster's
    // sample count cleared. Otherwise the waveform is trimmed and timed (after
    // a failure emptied instead) and the cluster receives record 0.
    void finish(ViStatus status) override;

  private:
    HostWaveformInfo& info() const noexcept { return *static_cast<HostWaveformInfo*>(infoTarget_); }
};

}  // namespace vuscopecommon
