// Fetch destination over an array object of the graphical environment's
// waveform objects and the caller's array handle of information clusters.
#pragma once

#include "entrypoints/WDTNBuffer.h"

namespace vuscopecommon {

class tWDCBuffer final : public tWDTNBuffer<2> {
  public:
    // infos: the address of the variable holding the information array's handle.
    tWDCBuffer(const HostRuntime& runtime, ViSession session, int32_t sampleType,
               int32_t timestampMode, WsObject* array, WsHandle* infos) noexcept
        : tWDTNBuffer<2>(session, sampleType, timestampMode, array, infos), runtime_(runtime) {}

    // Makes the array hold count waveforms, then takes each element, resizes
    // and describes it.
    ViStatus bindWaveforms(int32_t samples, size_t count, SamplePointers& pointers) override;
    // After a failure, or when the information array cannot be sized: the
    // elements taken are released and the array emptied. Otherwise every
    // waveform is trimmed, timed and released, and every record copied.
    void finish(ViStatus status) override;

  private:
    WsHandle infos() const noexcept { return *static_cast<WsHandle*>(infoTarget_); }
    int32_t typeCode() const noexcept {
        return sampleType_ == kSampleComplexReal64 ? WS_TYPE_COMPLEX : WS_TYPE_REAL;
    }

    const HostRuntime& runtime_;
};

}  // namespace vuscopecommon
